/*
 * Draws a repeatable photo-like picture from layered noise. For each pixel and colour channel,
 * photoPattern adds four sizes of value noise, each blended from hashed lattice points, then mixes
 * in a gradient and fine grain. Nothing depends on a clock or random source, so equal sizes give
 * equal pictures.
 */
#include "PhotoPattern.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace bench {

namespace {

// A well-mixed 32-bit hash of a lattice point, so the picture is the same on every run.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Keeps the low 16 bits, so the result runs from 0 to 1 with both ends included.
float latticeValue(int x, int y, std::uint32_t seed) {
    return float(hash(std::uint32_t(x), std::uint32_t(y), seed) & 0xffff) / 65535.0f;
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with a flat slope at both ends, so neighbouring cells join
// without a crease.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise in 0..1 with cells of the given size.
float valueNoise(int x, int y, int cell, std::uint32_t seed) {
    // Expects x and y from 0 up, as division and remainder round toward zero. With cell 40, x =
    // 100 gives cx 2 and remainder 20, halfway between lattice points 2 and 3.
    const int cx = x / cell, cy = y / cell;
    const float fx = smooth(float(x % cell) / float(cell));
    const float fy = smooth(float(y % cell) / float(cell));
    const float top = latticeValue(cx, cy, seed) +
                      (latticeValue(cx + 1, cy, seed) - latticeValue(cx, cy, seed)) * fx;
    const float bottom = latticeValue(cx, cy + 1, seed) +
                         (latticeValue(cx + 1, cy + 1, seed) - latticeValue(cx, cy + 1, seed)) * fx;
    return top + (bottom - top) * fy;
}

}  // namespace

QImage photoPattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    constexpr std::array<int, 4> cells{384, 128, 40, 12};
    // The weights add up to 1, so the sum of the layers stays within 0..1.
    constexpr std::array<float, 4> weights{0.5f, 0.25f, 0.15f, 0.1f};
    const float width = float(std::max(1, size.width()));
    const float height = float(std::max(1, size.height()));
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            std::array<float, 3> rgb{};
            for (std::uint32_t channel = 0; channel < 3; ++channel) {
                float value = 0;
                // The seeds are 0..3, 7..10 and 14..17 for the three channels, so no two layers
                // share a lattice.
                for (std::size_t octave = 0; octave < cells.size(); ++octave)
                    value +=
                        weights[octave] * valueNoise(x, y, cells[octave], channel * 7 + octave);
                rgb[channel] = value;
            }
            // A sky-to-ground gradient and a warm-to-cool sweep, as light falls in a photo.
            const float down = float(y) / height, across = float(x) / width;
            // From -7.5 to 7.5 and shared by the three channels, so it changes brightness more
            // than hue.
            const float grain = float(hash(std::uint32_t(x), std::uint32_t(y), 99) & 15) - 7.5f;
            const auto level = [grain](float value) {
                // Grain can push a level past either end: 255 + 7.5 is cut back to 255.
                return std::clamp(int(value * 255.0f + grain), 0, 255);
            };
            line[x] = qRgb(level(0.65f * rgb[0] + 0.35f * across),
                           level(0.7f * rgb[1] + 0.3f * (1.0f - down)),
                           level(0.6f * rgb[2] + 0.4f * (1.0f - across) * (1.0f - down)));
        }
    }
    return image;
}

}  // namespace bench
