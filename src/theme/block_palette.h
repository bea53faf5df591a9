#pragma once

// The blues of the structograms, and of what draws like them (the frame, the
// title line, the tour's pictures, the logo). Part of the exported picture:
// the dark colour scheme does not change them.

#include <QColor>

namespace korvi {

// Every block line, border and diagonal; the diagram frame and its title line.
inline constexpr QRgb kBlockBlue = 0xFF1565C0;
// Marks on the blocks and around them: branch labels, insert marks, paste.
inline constexpr QRgb kAccentBlue = 0xFF1976D2;
// The palette's block chips and their drag feedback; the title bar's fill.
inline constexpr QRgb kChipFill = 0xFFE3F2FD;
inline constexpr QRgb kChipBorder = 0xFF2196F3;
// Behind text being edited in place: a block's editor, a title being renamed.
inline constexpr QRgb kEditorFill = 0xFFDCEEFF;

}  // namespace korvi
