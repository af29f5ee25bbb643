#include "host/saver_window.h"

DrawingArea ChooseFullScreenArea(int32_t screenWidth, int32_t screenHeight,
                                 const std::vector<MonitorDescription>& monitors,
                                 bool conversionWorks, int32_t clientOriginX,
                                 int32_t clientOriginY) {
  DrawingArea area{0, 0, screenWidth, screenHeight};
  for (const MonitorDescription& monitor : monitors) {
    if (!monitor.primary) continue;
    area.x = monitor.rect.left;
    area.y = monitor.rect.top;
    if (conversionWorks) {
      area.x -= clientOriginX;
      area.y -= clientOriginY;
    }
    area.width = monitor.rect.right - monitor.rect.left;
    area.height = monitor.rect.bottom - monitor.rect.top;
    break;
  }
  return area;
}

DrawingArea VirtualScreenArea(int32_t virtualX, int32_t virtualY, int32_t virtualWidth,
                              int32_t virtualHeight, bool conversionWorks, int32_t clientOriginX,
                              int32_t clientOriginY) {
  DrawingArea area{virtualX, virtualY, virtualWidth, virtualHeight};
  if (conversionWorks) {
    area.x -= clientOriginX;
    area.y -= clientOriginY;
  }
  return area;
}
