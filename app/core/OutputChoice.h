// Which Wayland output a top-level widget lives on, from its frame and the outputs' logical
// areas (both in Qt's global logical coordinates, top-left origin). Pure.
#pragma once
#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

struct OutputArea {
    uint32_t id = 0; // the output's registry name
    QRect logical;
};

// The output holding the middle of the frame's top edge (the panel hangs from it); else the one
// the frame overlaps most; else the first. None without outputs.
std::optional<uint32_t> outputForFrame(const QRect &frame, const std::vector<OutputArea> &outputs);

} // namespace velmora
