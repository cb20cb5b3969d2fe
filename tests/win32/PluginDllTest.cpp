// The real Corvane.dll, loaded as the editor loads it. Each test loads a fresh
// copy of the library so that its process-wide state starts anew.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/NppMessages.h"
#include "host/NppRecords.h"
#include "support/win32/ThisProcess.h"

namespace {

using namespace win32_test;

using IsUnicodeFn = BOOL (*)();
using SetInfoFn = void (*)(host::NppData);
using GetNameFn = const wchar_t* (*)();
using GetFuncsArrayFn = host::FuncItem* (*)(int*);
using BeNotifiedFn = void (*)(host::Notification*);
using MessageProcFn = LRESULT (*)(UINT, WPARAM, LPARAM);

class PluginDll : public testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryW(BesideThisProgram(L"Corvane.dll").c_str());
        ASSERT_NE(module, nullptr);
        isUnicode = Get<IsUnicodeFn>("isUnicode");
        setInfo = Get<SetInfoFn>("setInfo");
        getName = Get<GetNameFn>("getName");
        getFuncsArray = Get<GetFuncsArrayFn>("getFuncsArray");
        beNotified = Get<BeNotifiedFn>("beNotified");
        messageProc = Get<MessageProcFn>("messageProc");
    }
    void TearDown() override {
        if (module != nullptr) FreeLibrary(module);
    }
    template <class Fn>
    Fn Get(const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    // Windows that are not the editor's: messages to them go nowhere.
    static host::NppData Handles() {
        return {reinterpret_cast<host::Hwnd>(0x10010), reinterpret_cast<host::Hwnd>(0x10020),
                reinterpret_cast<host::Hwnd>(0x10030)};
    }

    HMODULE module = nullptr;
    IsUnicodeFn isUnicode = nullptr;
    SetInfoFn setInfo = nullptr;
    GetNameFn getName = nullptr;
    GetFuncsArrayFn getFuncsArray = nullptr;
    BeNotifiedFn beNotified = nullptr;
    MessageProcFn messageProc = nullptr;
};

TEST_F(PluginDll, FirstCallsBeforeSetInfo) {
    const wchar_t* name = getName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::wstring(name), L"Redis");
    EXPECT_EQ(LocalSize(const_cast<wchar_t*>(name)), 12u);  // five characters and the NUL, from the local heap
    EXPECT_EQ(getName(), name);
    EXPECT_EQ(isUnicode(), 1);
    int count = -1;
    EXPECT_EQ(getFuncsArray(&count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(PluginDll, MenuRecordsAfterSetInfo) {
    EXPECT_EQ(isUnicode(), 1);
    setInfo(Handles());
    int count = 0;
    host::FuncItem* records = getFuncsArray(&count);
    ASSERT_EQ(count, 4);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(LocalSize(records), 608u);

    const wchar_t* labels[] = {L"Show dialog", L"-", L"About", L"Open settings file"};
    const unsigned char shortcuts[4][4] = {{0, 1, 0, 0x79}, {}, {1, 0, 1, 0x7B}, {0, 1, 0, 0x74}};
    const auto* bytes = reinterpret_cast<const unsigned char*>(records);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const unsigned char* record = bytes + i * 152;
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(record)), labels[i]);
        std::int32_t commandId;
        std::memcpy(&commandId, record + 136, 4);
        EXPECT_EQ(commandId, i);
        EXPECT_EQ(record[140] | record[141] | record[142] | record[143], 0);
        void* callback;
        void* shortcut;
        std::memcpy(&callback, record + 128, 8);
        std::memcpy(&shortcut, record + 144, 8);
        if (i == 1) {
            EXPECT_EQ(callback, nullptr);
            EXPECT_EQ(shortcut, nullptr);
        } else {
            EXPECT_NE(callback, nullptr);
            ASSERT_NE(shortcut, nullptr);
            EXPECT_EQ(LocalSize(shortcut), 4u);
            EXPECT_EQ(std::memcmp(shortcut, shortcuts[i], 4), 0);
        }
    }
}

TEST_F(PluginDll, NotificationsAndMessagesLeaveTheCallerAlone) {
    setInfo(Handles());
    host::Notification record{};
    record.nmhdr.hwndFrom = Handles().NppHandle;
    record.nmhdr.code = host::NPPN_READY;
    for (std::size_t i = 0; i < sizeof record.rest; ++i) record.rest[i] = std::byte(0xA5 ^ i);
    host::Notification before = record;
    beNotified(&record);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(messageProc(WM_COMMAND, 1, 2), 1);
    EXPECT_EQ(messageProc(0, 0, 0), 1);
}

TEST_F(PluginDll, ShutdownFreesTheNameAndTheTable) {
    setInfo(Handles());
    host::Notification shutdown{};
    shutdown.nmhdr.hwndFrom = Handles().NppHandle;
    shutdown.nmhdr.code = host::NPPN_SHUTDOWN;
    beNotified(&shutdown);
    EXPECT_EQ(getName(), nullptr);
    int count = 0;
    EXPECT_EQ(getFuncsArray(&count), nullptr);
    EXPECT_EQ(count, 4);  // the entries stay; only the native memory went
}

}  // namespace
