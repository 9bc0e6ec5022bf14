/*
 * Moves the real system pointer and reads it back to check that the computed coordinates hit the
 * exact pixel. The first test injects absolute coordinates itself and sweeps the primary screen;
 * the second goes through RealMouseMove with client points. Each skips when its first probe shows
 * that injected input has no effect.
 */
#include "real_mouse.h"

#include <gtest/gtest.h>

#include "test_host.h"

namespace {

// Where the system puts the pointer for an absolute coordinate pair.
POINT Landing(LONG dx, LONG dy) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = dx;
  input.mi.dy = dy;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
  // If GetCursorPos fails, -1 remains, which equals none of the swept columns or rows.
  POINT now = {-1, -1};
  GetCursorPos(&now);
  return now;
}

TEST(RealMouseTest, EveryColumnAndRowOfTheScreenIsReachedExactly) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  POINT corner = Landing(0, 0);
  POINT farCorner = Landing(65535, 65535);
  // The far corner only has to pass the middle, as exact landing is measured by the loops below.
  if (corner.x != 0 || corner.y != 0 || farCorner.x < width / 2 || farCorner.y < height / 2)
    GTEST_SKIP() << "no display takes injected input";
  int missed = 0;
  for (int x = 0; x < width; x++) {
    POINT p = Landing(AbsoluteMouseCoordinate(x, width), AbsoluteMouseCoordinate(height / 2, height));
    // missed counts each wrong column and row, but both loops together print at most five.
    if (p.x != x && missed++ < 5) ADD_FAILURE() << "column " << x << " of " << width << " lands on " << p.x;
  }
  for (int y = 0; y < height; y++) {
    POINT p = Landing(AbsoluteMouseCoordinate(width / 2, width), AbsoluteMouseCoordinate(y, height));
    if (p.y != y && missed++ < 5) ADD_FAILURE() << "row " << y << " of " << height << " lands on " << p.y;
  }
  EXPECT_EQ(0, missed) << "pixels missed";
  PumpMessages();
}

TEST(RealMouseTest, MovesOntoTheClientPointItIsGiven) {
  TestHost host;
  HWND window = host.Parent();
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  if (!RealMouseMove(window, 0, 0)) GTEST_SKIP() << "no display takes injected input";
  // Row 43 of 768 once landed on row 42.
  const POINT points[] = {{1, 1}, {43 - origin.x, 43 - origin.y}, {width - 1 - origin.x, height - 1 - origin.y}};
  // Subtracting origin gave client coordinates: with origin.x at 10, screen column 43 is client
  // 33.
  for (const POINT &p : points) {
    EXPECT_TRUE(RealMouseMove(window, p.x, p.y)) << p.x << "," << p.y;
    POINT now;
    GetCursorPos(&now);
    EXPECT_EQ(origin.x + p.x, now.x);
    EXPECT_EQ(origin.y + p.y, now.y);
  }
}

}  // namespace
