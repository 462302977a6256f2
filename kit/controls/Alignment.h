#pragma once
// Where a text stands in its box, across and down: the captions and the grid's cells share it.

namespace kit {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVertAlignment { taTopJustify, taBottomJustify, taMiddle };

} // namespace kit
