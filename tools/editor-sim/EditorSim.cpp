#include "EditorSim.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "KeyNames.h"
#include "Script.h"
#include "host/NppMessages.h"

namespace sim {
namespace {

constexpr wchar_t kClassName[] = L"CorvaneEditorSim";
constexpr UINT kMenuNew = 100;
constexpr UINT kMenuExit = 101;

std::wstring Hex(std::uintptr_t value) {
    wchar_t text[32];
    swprintf(text, 32, L"0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::wstring Escaped(const std::string& bytes) {
    std::wstring text;
    for (unsigned char c : bytes) {
        if (c == '\\')
            text += L"\\\\";
        else if (c == '\r')
            text += L"\\r";
        else if (c == '\n')
            text += L"\\n";
        else if (c == '\t')
            text += L"\\t";
        else if (c >= 0x20 && c < 0x7F)
            text += static_cast<wchar_t>(c);
        else {
            wchar_t code[8];
            swprintf(code, 8, L"\\x%02X", c);
            text += code;
        }
    }
    return text;
}

}  // namespace

EditorSim::EditorSim(HINSTANCE instance, Folders folders) : instance_(instance), folders_(std::move(folders)) {
    ScintillaView::RegisterWindowClass(instance);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &EditorSim::Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);

    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kMenuNew, L"&New");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, kMenuExit, L"E&xit");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    pluginMenu_ = CreatePopupMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(pluginMenu_), L"&Plugins");

    window_ = CreateWindowExW(0, kClassName, L"Notepad++ stand-in", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1280,
                              800, nullptr, bar, instance, this);
    views_[0] = std::make_unique<ScintillaView>(window_, 0);
    views_[1] = std::make_unique<ScintillaView>(window_, 1);
    docking_ = std::make_unique<DockingManager>(instance, window_, [this](const std::wstring& line) { Log(line); });
    NewDocument(0, L"new 0");
    NewDocument(1, L"new 1");
    Layout();
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    SetForegroundWindow(window_);
    SetFocus(views_[0]->Handle());
}

EditorSim::~EditorSim() {
    if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
}

bool EditorSim::LoadPlugin(const std::wstring& path, std::wstring& error) {
    if (!plugin_.Load(path, error)) return false;
    pluginFileName_ = path.substr(path.find_last_of(L"\\/") + 1);
    Log(L"call isUnicode -> " + std::to_wstring(plugin_.IsUnicode()));
    host::NppData data{window_, views_[0]->Handle(), views_[1]->Handle()};
    plugin_.SetInfo(data);
    Log(L"call setInfo");
    pluginName_ = plugin_.Name();
    Log(L"call getName -> " + pluginName_);
    BuildPluginMenu();
    // The editor announces the ids it wrote into the records, then says it is ready.
    plugin_.Notify(window_, 0, host::NPPN_TBMODIFICATION);
    Log(L"notify NPPN_TBMODIFICATION");
    RestorePanels();
    plugin_.Notify(window_, 0, host::NPPN_READY);
    Log(L"notify NPPN_READY");
    return true;
}

void EditorSim::BuildPluginMenu() {
    int count = 0;
    host::FuncItem* items = plugin_.Functions(count);
    Log(L"call getFuncsArray -> " + std::to_wstring(count) + L" entries");
    HMENU submenu = CreatePopupMenu();
    std::vector<ACCEL> accelerators;
    commandLabels_.clear();
    for (int i = 0; i < count; ++i) {
        host::FuncItem& item = items[i];
        const std::wstring label(reinterpret_cast<const wchar_t*>(item.ItemName));
        commandLabels_.push_back(label);
        const UINT id = kFirstCommandId + static_cast<UINT>(i);
        item.CmdID = static_cast<int>(id);
        if (label == L"-" || item.PFunc == nullptr) {
            AppendMenuW(submenu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring text = label;
        if (item.PShKey != nullptr && item.PShKey->Key != 0) {
            const host::ShortcutKey& key = *item.PShKey;
            text += L"\t" + ChordText({key.IsCtrl != 0, key.IsAlt != 0, key.IsShift != 0, key.Key});
            BYTE flags = FVIRTKEY;
            if (key.IsCtrl) flags |= FCONTROL;
            if (key.IsAlt) flags |= FALT;
            if (key.IsShift) flags |= FSHIFT;
            accelerators.push_back(ACCEL{flags, key.Key, static_cast<WORD>(id)});
        }
        AppendMenuW(submenu, MF_STRING | (item.Init2Check ? MF_CHECKED : 0), id, text.c_str());
    }
    AppendMenuW(pluginMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), pluginName_.c_str());
    DrawMenuBar(window_);
    if (!accelerators.empty()) {
        accelerators_ = CreateAcceleratorTableW(accelerators.data(), static_cast<int>(accelerators.size()));
    }
}

void EditorSim::RestorePanels() {
    int count = 0;
    host::FuncItem* items = plugin_.Functions(count);
    for (const SavedPanel& panel : ReadSavedPanels(ConfigurationFile())) {
        if (!panel.visible || !SameModule(panel.module, pluginFileName_)) continue;
        if (items == nullptr || panel.id < 0 || panel.id >= count || items[panel.id].PFunc == nullptr) continue;
        Log(L"restore panel \"" + panel.module + L"\" id " + std::to_wstring(panel.id) + L": command " +
            commandLabels_[static_cast<std::size_t>(panel.id)]);
        items[panel.id].PFunc();
    }
}

void EditorSim::SavePanels() {
    const std::vector<SavedPanel> now = docking_->States();
    for (const SavedPanel& panel : now) {
        Log(L"save panel \"" + panel.module + L"\" id " + std::to_wstring(panel.id) +
            (panel.visible ? L" visible" : L" hidden"));
    }
    WriteSavedPanels(ConfigurationFile(), Updated(ReadSavedPanels(ConfigurationFile()), now));
}

int EditorSim::RunMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (accelerators_ != nullptr && TranslateAcceleratorW(window_, accelerators_, &message)) continue;
        const bool forDialog = std::any_of(modeless_.begin(), modeless_.end(),
                                           [&](HWND dialog) { return IsDialogMessageW(dialog, &message); });
        if (forDialog) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void EditorSim::AddModeless(HWND dialog) {
    if (std::find(modeless_.begin(), modeless_.end(), dialog) == modeless_.end()) modeless_.push_back(dialog);
}

void EditorSim::RemoveModeless(HWND dialog) {
    modeless_.erase(std::remove(modeless_.begin(), modeless_.end(), dialog), modeless_.end());
}

Document& EditorSim::NewDocument(int view, std::wstring name) {
    auto document = std::make_unique<Document>();
    document->name = std::move(name);
    document->view = view;
    document->codePage = views_[view]->defaultCodePage;
    documents_.push_back(std::move(document));
    views_[view]->Show(documents_.back().get());
    return *documents_.back();
}

void EditorSim::SetCurrentView(int view) {
    currentView_ = view == 0 ? 0 : 1;
    SetFocus(views_[currentView_]->Handle());
}

void EditorSim::Log(const std::wstring& line) {
    std::lock_guard lock(logMutex_);
    log_ += line + L"\n";
}

std::wstring EditorSim::TakeMessageLog(bool clear) {
    std::lock_guard lock(logMutex_);
    std::wstring log = log_;
    if (clear) log_.clear();
    return log;
}

int EditorSim::CommandIdOf(const std::wstring& label) const {
    for (std::size_t i = 0; i < commandLabels_.size(); ++i) {
        if (commandLabels_[i] == label) return static_cast<int>(kFirstCommandId + i);
    }
    return -1;
}

std::wstring EditorSim::DescribeMenu() const {
    std::wstring text = L"Plugins > " + pluginName_ + L"\n";
    const int items = GetMenuItemCount(pluginMenu_);
    for (int top = 0; top < items; ++top) {
        HMENU submenu = GetSubMenu(pluginMenu_, top);
        if (submenu == nullptr) continue;
        for (int i = 0; i < GetMenuItemCount(submenu); ++i) {
            MENUITEMINFOW info{};
            wchar_t label[128] = {};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
            info.dwTypeData = label;
            info.cch = 127;
            GetMenuItemInfoW(submenu, static_cast<UINT>(i), TRUE, &info);
            if (info.fType & MFT_SEPARATOR) {
                text += L"  ----\n";
                continue;
            }
            std::wstring line = label;
            std::replace(line.begin(), line.end(), L'\t', L' ');
            text += L"  [" + std::to_wstring(info.wID) + L"] " + line +
                    ((info.fState & MFS_CHECKED) ? L"  (checked)" : L"") + L"\n";
        }
    }
    return text;
}

std::wstring EditorSim::DescribeDocuments(bool withBytes) const {
    std::wstring text;
    for (std::size_t i = 0; i < documents_.size(); ++i) {
        const Document& document = *documents_[i];
        text += L"  #" + std::to_wstring(i) + L" view " + std::to_wstring(document.view) + L" \"" + document.name +
                L"\" code page " + std::to_wstring(document.codePage) + L", " + std::to_wstring(document.bytes.size()) +
                L" bytes" + (views_[document.view]->Current() == &document ? L" (shown)" : L"") + L"\n";
        if (withBytes && !document.bytes.empty()) {
            text += L"    " + Escaped(document.bytes.substr(0, 2048)) + (document.bytes.size() > 2048 ? L"..." : L"") +
                    L"\n";
        }
    }
    return text;
}

LRESULT CALLBACK EditorSim::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* editor = static_cast<EditorSim*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        editor->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(editor));
    }
    auto* editor = reinterpret_cast<EditorSim*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return editor != nullptr ? editor->OnMessage(message, wParam, lParam)
                             : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT EditorSim::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnEditorMessage(message, wParam, lParam, result)) return result;
    switch (message) {
        case Script::kRunOnUi:
            (*reinterpret_cast<std::function<void()>*>(lParam))();
            return 0;
        case Script::kSync:
            SetEvent(reinterpret_cast<HANDLE>(lParam));
            return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case ScintillaView::kFocused:
            currentView_ = wParam == 0 ? 0 : 1;
            return 0;
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam);
            if (id == kMenuNew) {
                NewDocument(currentView_, L"new " + std::to_wstring(++newDocuments_ + 1));
                return 0;
            }
            if (id == kMenuExit) {
                SendMessageW(window_, WM_CLOSE, 0, 0);
                return 0;
            }
            int count = 0;
            host::FuncItem* items = plugin_.Loaded() ? plugin_.Functions(count) : nullptr;
            for (int i = 0; i < count && items != nullptr; ++i) {
                if (static_cast<UINT>(items[i].CmdID) == id && items[i].PFunc != nullptr) {
                    Log(L"command " + commandLabels_[i]);
                    items[i].PFunc();
                    return 0;
                }
            }
            return DefWindowProcW(window_, message, wParam, lParam);
        }
        case WM_CLOSE:
            Shutdown();
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

bool EditorSim::OnEditorMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message < host::NPPMSG || message > host::NPPMSG + 200) return false;
    Log(L"message " + std::to_wstring(message) + L" wParam " + Hex(wParam) + L" lParam " +
        Hex(static_cast<std::uintptr_t>(lParam)));
    switch (message) {
        case host::NPPM_GETCURRENTSCINTILLA:
            if (lParam != 0) *reinterpret_cast<int*>(lParam) = currentView_;
            result = TRUE;
            return true;
        case host::NPPM_SETMENUITEMCHECK:
            CheckMenuItem(GetMenu(window_), static_cast<UINT>(wParam),
                          MF_BYCOMMAND | (lParam ? MF_CHECKED : MF_UNCHECKED));
            result = TRUE;
            return true;
        case host::NPPM_GETPLUGINSCONFIGDIR:
            result = AnswerText(folders_.config, wParam, lParam);
            return true;
        case host::NPPM_GETPLUGINHOMEPATH:
            result = AnswerText(folders_.plugins, wParam, lParam);
            return true;
        case host::NPPM_DOOPEN:
            result = OpenFile(reinterpret_cast<const wchar_t*>(lParam));
            return true;
        case host::NPPM_MENUCOMMAND:
            if (lParam == host::IDM_FILE_NEW) NewDocument(currentView_, L"new " + std::to_wstring(++newDocuments_ + 1));
            result = TRUE;
            return true;
        case host::NPPM_MODELESSDIALOG:
            if (wParam == host::MODELESSDIALOGADD)
                AddModeless(reinterpret_cast<HWND>(lParam));
            else
                RemoveModeless(reinterpret_cast<HWND>(lParam));
            result = lParam;
            return true;
        case host::NPPM_DMMREGASDCKDLG:
            if (lParam != 0) docking_->Register(*reinterpret_cast<const host::TbData*>(lParam));
            result = TRUE;
            return true;
        case host::NPPM_DMMSHOW:
            docking_->Show(reinterpret_cast<HWND>(lParam));
            result = TRUE;
            return true;
        case host::NPPM_DMMHIDE:
            docking_->Hide(reinterpret_cast<HWND>(lParam));
            result = TRUE;
            return true;
        case host::NPPM_ISDARKMODEENABLED:
            result = FALSE;
            return true;
        default:
            result = 0;
            return true;
    }
}

LRESULT EditorSim::AnswerText(const std::wstring& text, WPARAM room, LPARAM buffer) const {
    if (buffer == 0) return static_cast<LRESULT>(text.size());
    if (room == 0) return FALSE;
    const std::size_t units = std::min<std::size_t>(text.size(), room - 1);
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    std::copy_n(text.data(), units, out);
    out[units] = L'\0';
    return TRUE;
}

LRESULT EditorSim::OpenFile(const wchar_t* path) {
    if (path == nullptr) return 0;
    const std::wstring name(path);
    for (const auto& document : documents_) {
        if (document->name == name) {
            views_[document->view]->Show(document.get());
            return 1;
        }
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    std::string bytes;
    char chunk[65536];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    Document& document = NewDocument(currentView_, name);
    document.bytes = std::move(bytes);
    views_[currentView_]->Show(&document);
    return 1;
}

void EditorSim::Layout() {
    RECT client;
    GetClientRect(window_, &client);
    // The docked panel takes the right-hand side; the views share the rest.
    const int pane = docking_ ? docking_->Layout(client) : 0;
    const int width = client.right - client.left - pane;
    const int height = client.bottom - client.top;
    const int viewWidth = width / 2;
    // No bits copied along: where a view moves to, the pane may have stood.
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
    if (views_[0]) SetWindowPos(views_[0]->Handle(), nullptr, 0, 0, viewWidth, height, flags);
    if (views_[1]) SetWindowPos(views_[1]->Handle(), nullptr, viewWidth, 0, width - viewWidth, height, flags);
}

std::wstring EditorSim::DescribePanels() const {
    // A dialog id is the index of the plug-in's menu entry that follows the panel.
    return docking_->Describe([this](int dialogId) {
        const UINT state = GetMenuState(GetMenu(window_), kFirstCommandId + static_cast<UINT>(dialogId), MF_BYCOMMAND);
        return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
    });
}

std::wstring EditorSim::DescribeFocus() const {
    const HWND focus = GetFocus();
    if (focus == nullptr) return L"  focus: none\n";
    for (int view = 0; view < 2; ++view) {
        if (views_[view] && focus == views_[view]->Handle()) return L"  focus: view " + std::to_wstring(view) + L"\n";
    }
    wchar_t kind[128] = {};
    wchar_t text[256] = {};
    GetClassNameW(focus, kind, 128);
    GetWindowTextW(focus, text, 256);
    const std::wstring where = docking_->IsDocked(focus) ? L"panel " : L"";
    return L"  focus: " + where + kind + L" \"" + text + L"\"\n";
}

void EditorSim::Shutdown() {
    if (shutDown_ || !plugin_.Loaded()) return;
    shutDown_ = true;
    // While the panels are still there: the plug-in disposes them at shutdown.
    SavePanels();
    plugin_.Notify(window_, 0, host::NPPN_SHUTDOWN);
    Log(L"notify NPPN_SHUTDOWN");
}

}  // namespace sim
