#include "win32/UiFont.h"

namespace win32 {
namespace {

// A screen device context with the font selected, for one measurement.
class MeasuringContext {
public:
    explicit MeasuringContext(HFONT font) : dc_(GetDC(nullptr)), previous_(SelectObject(dc_, font)) {}
    ~MeasuringContext() {
        SelectObject(dc_, previous_);
        ReleaseDC(nullptr, dc_);
    }
    HDC Get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace

UiFont::UiFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW face{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        face = metrics.lfMessageFont;
    } else {
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    }
    font_ = CreateFontIndirectW(&face);
    face.lfUnderline = TRUE;
    underlined_ = CreateFontIndirectW(&face);

    const MeasuringContext dc(font_);
    TEXTMETRICW text{};
    GetTextMetricsW(dc.Get(), &text);
    static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    SIZE letters{};
    GetTextExtentPoint32W(dc.Get(), kLetters, 52, &letters);
    // The mean over 52 letters, rounded.
    average_ = {static_cast<float>((letters.cx / 26 + 1) / 2), static_cast<float>(text.tmHeight)};
    height_ = text.tmHeight;
}

UiFont::~UiFont() {
    DeleteObject(font_);
    DeleteObject(underlined_);
}

toolkit::Size UiFont::Measure(std::u16string_view text) const {
    const MeasuringContext dc(font_);
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()),
                          &size);
    return {size.cx, std::max<int>(size.cy, height_)};
}

}  // namespace win32
