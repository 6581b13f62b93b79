#include "window/CanvasLayout.h"

#include <algorithm>

namespace salvo {

CanvasRect wholeCanvas() {
    return {0.f, 0.f, WidgetLayout::CanvasWidth, WidgetLayout::CanvasHeight};
}

CanvasRect placeIn(const CanvasRect& parent, const WidgetLayout& layout, LayoutPixels natural,
                   LayoutPixels scale) {
    const float width = (layout.size.x > 0.f ? layout.size.x : natural.x) * scale.x;
    const float height = (layout.size.y > 0.f ? layout.size.y : natural.y) * scale.y;
    const float anchorX = parent.x + parent.width * layout.anchor.x + layout.offset.x;
    const float anchorY = parent.y + parent.height * layout.anchor.y + layout.offset.y;
    return {anchorX - width * layout.pivot.x, anchorY - height * layout.pivot.y, width, height};
}

CanvasRect centreIn(const CanvasRect& parent, LayoutPixels natural, LayoutPixels position,
                    LayoutPixels scale) {
    const float width = natural.x * scale.x;
    const float height = natural.y * scale.y;
    return {parent.x + (parent.width - width) / 2.f + position.x,
            parent.y + (parent.height - height) / 2.f + position.y, width, height};
}

CanvasView CanvasView::fit(float windowWidth, float windowHeight) {
    CanvasView view;
    view.scale = std::max(
        0.f, std::min(windowWidth / WidgetLayout::CanvasWidth, windowHeight / WidgetLayout::CanvasHeight));
    view.left = (windowWidth - WidgetLayout::CanvasWidth * view.scale) / 2.f;
    view.top = (windowHeight - WidgetLayout::CanvasHeight * view.scale) / 2.f;
    return view;
}

void CanvasView::toWindow(const CanvasRect& rect, float& x, float& y, float& width, float& height) const {
    x = left + rect.x * scale;
    y = top + (WidgetLayout::CanvasHeight - rect.y - rect.height) * scale;
    width = rect.width * scale;
    height = rect.height * scale;
}

}  // namespace salvo
