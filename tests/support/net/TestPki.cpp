/*
 * Creates a temporary folder, has an external program fill it with keys and certificates, and
 * removes it on destruction. The other methods only hand out paths into that folder or point the
 * environment at it, so the object must outlive their users.
 */
#include "support/net/TestPki.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace net_test {

TestPki::TestPki() {
    char folder[] = "/tmp/corvane-pki-XXXXXX";
    if (::mkdtemp(folder) == nullptr) throw std::system_error(errno, std::system_category(), "mkdtemp");
    folder_ = folder;
    std::filesystem::create_directory(folder_ + "/no-certificates");
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(CORVANE_MAKE_TEST_PKI, CORVANE_MAKE_TEST_PKI, folder_.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // A failed exec ends the child with 127 and lands here too. The folder is removed by hand
    // because a throwing constructor gets no destructor call.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("make-test-pki failed");
    }
}

TestPki::~TestPki() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

redis_test::TlsFiles TestPki::ServerFiles(const std::string& name) const { return {Pem(name), ServerKey(), Pem("ca")}; }

void TestPki::TrustOnly(const std::string& pemFile) const {
    ::setenv("SSL_CERT_FILE", pemFile.c_str(), 1);
    ::setenv("SSL_CERT_DIR", (folder_ + "/no-certificates").c_str(), 1);
}

}  // namespace net_test
