// The key table's list view filling under Wine: ROWS rows, made as "Connect"
// makes them, appended one per turn of the message loop, as a listing
// appends them between its awaited replies, until the list view counts them
// all. Prints the wall time and the thread's CPU time per row, and the same
// turns of the message loop without rows (medians over the rounds).
//   bench_grid.exe [ROWS] [ROUNDS]
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/KeyRow.h"
#include "browser/RedisKey.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Form.h"
#include "toolkit/TableLayoutPanel.h"
#include "win32/Services.h"

namespace {

using Clock = std::chrono::steady_clock;

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

double ThreadCpuMicroseconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](FILETIME t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The panel's key table in a form of its own.
class GridForm : public toolkit::Form {
public:
    GridForm() {
        SuspendLayout();
        table.SetDock(toolkit::DockStyle::Fill);
        table.ColumnStyles() = {{toolkit::SizeType::Percent, 100}};
        table.RowStyles() = {{toolkit::SizeType::Percent, 100}};
        table.Add(grid, 0, 0);
        grid.SetDock(toolkit::DockStyle::Fill);
        grid.Model().AddColumns({{u"Key", u"Key", 100, toolkit::ColumnAutoSize::Fill},
                                 {u"Expiry", u"Expiration", 125},
                                 {u"Size", u"Size", 65, toolkit::ColumnAutoSize::AllCells},
                                 {u"Obj", u"Obj", 125, toolkit::ColumnAutoSize::None, 6, false}});
        SetAutoScaleDimensions({8, 20});
        SetAutoScaleMode(toolkit::AutoScaleMode::Font);
        SetClientSize({914, 600});
        Add(table);
        ResumeLayout(false);
    }

    toolkit::TableLayoutPanel table;
    toolkit::DataGrid grid;
};

struct Fill {
    double wallUs;
    double cpuUs;
};

Fill FillOnce(int rows) {
    GridForm form;
    form.Show();
    Pump();
    const HWND list = static_cast<HWND>(form.grid.Handle());
    const Clock::time_point start = Clock::now();
    const double cpu = ThreadCpuMicroseconds();
    for (int i = 0; i < rows; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "key:%07d", i);
        std::optional<browser::RedisKey::UtcMilliseconds> expiry;
        if (i % 2) expiry = browser::RedisKey::UtcMilliseconds(std::chrono::milliseconds(1893456000000LL + i * 1000LL));
        form.grid.Model().AddRow(browser::KeyRowOf(
            std::make_shared<const browser::RedisKey>(name, expiry, i % 3 ? u"88.00 B" : u"1.13 KB")));
        Pump();
    }
    while (ListView_GetItemCount(list) != rows) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Pump();
    }
    return {std::chrono::duration<double, std::micro>(Clock::now() - start).count(), ThreadCpuMicroseconds() - cpu};
}

}  // namespace

// The same turns of the message loop without a row: what the bench itself costs.
double LoopOnlyMicroseconds(int rows) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < rows; ++i) Pump();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    win32::InstallServices();
    FillOnce(100);  // warm: classes, fonts
    std::vector<double> wall, cpu, loop;
    for (int round = 0; round < rounds; ++round) {
        const Fill fill = FillOnce(rows);
        wall.push_back(fill.wallUs / rows);
        cpu.push_back(fill.cpuUs / rows);
        loop.push_back(LoopOnlyMicroseconds(rows) / rows);
    }
    std::printf("rows=%d wall_us_per_row=%.1f ui_cpu_us_per_row=%.1f loop_alone_us_per_turn=%.1f\n", rows, Median(wall),
                Median(cpu), Median(loop));
    return 0;
}
