/*
 * Queries the system afresh at each call, through a replaceable pointer, and counts a failed query
 * as high contrast being off.
 */
#include "system_contrast.h"

SystemParametersProc QuerySystemParameters = SystemParametersInfoA;

bool HighContrastOn() {
  HIGHCONTRASTA contrast = {};
  contrast.cbSize = sizeof contrast;
  if (!QuerySystemParameters(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)) return false;
  return (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

COLORREF SchemeColor(bool highContrast, COLORREF own, int systemColor) {
  return highContrast ? GetSysColor(systemColor) : own;
}
