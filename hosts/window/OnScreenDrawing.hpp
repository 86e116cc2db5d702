#pragma once
// The on-screen display (OnScreenDisplay.hpp) drawn into the window's frame over the
// picture, with the machine's own 8x8 console font (machine/Font.hpp) at a whole
// multiple that grows with the picture: 1 up to a picture 599 pixels tall, 2 from 600
// (the window at its start), 3 from 900 and so on. Each line of text stands on a box
// that darkens the picture under it to a quarter, so that it reads over any picture;
// lines longer than the picture is wide are wrapped at spaces.
//
//   status lines   top left, one under the other, in their order
//   the message    bottom left (errors in light red)
//   the help       in the middle, one box for all its lines
//
// Nothing is drawn outside the picture's rectangle.

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/PictureLayout.hpp"
#include "hosts/window/OnScreenDisplay.hpp"

namespace pc {

inline constexpr uint32_t osdTextColour = 0xFFFFFF;
inline constexpr uint32_t osdErrorColour = 0xFF7070;

// The font's multiple for a picture of that height.
int osdScale(int pictureHeight);

// text in lines of at most columns characters (at least 1), broken at spaces where one
// stands within the line, else inside a word.
std::vector<std::string> wrapToColumns(const std::string& text, int columns);

// Draws what osd shows at now over the picture that stands at picture in a frame of
// 0xRRGGBB pixels whose rows are pitchBytes apart.
void drawOnScreenDisplay(const OnScreenDisplay& osd, OnScreenDisplay::TimePoint now, const PictureRect& picture,
                         uint32_t* frame, int pitchBytes);

}  // namespace pc
