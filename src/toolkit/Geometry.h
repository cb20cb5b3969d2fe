// Positions, sizes and margins in pixels, as the toolkit lays controls out.
#pragma once

namespace toolkit {

struct Point {
    int X = 0;
    int Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A floating-point size: auto-scale dimensions and scale factors.
struct SizeF {
    float Width = 0;
    float Height = 0;
    friend bool operator==(const SizeF&, const SizeF&) = default;
};

struct Rect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    constexpr int Right() const { return X + Width; }
    constexpr int Bottom() const { return Y + Height; }
    constexpr Point Location() const { return {X, Y}; }
    constexpr toolkit::Size Size() const { return {Width, Height}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Space around a control (its margin) or inside a container (its padding).
struct Padding {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    static constexpr Padding All(int value) { return {value, value, value, value}; }
    constexpr int Horizontal() const { return Left + Right; }
    constexpr int Vertical() const { return Top + Bottom; }
    friend bool operator==(const Padding&, const Padding&) = default;
};

}  // namespace toolkit
