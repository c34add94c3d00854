/*
 * Composes a picture of a widget and writes it as PNG. Save works in coordinates relative to the
 * window's client area, widens the canvas for the frame and for bubbles that stick out, then
 * shifts everything by one origin when painting. The painting order matters: DrawFrame fills the
 * whole outer rectangle, the grabbed window covers its middle, and the bubbles go on top.
 */
#include "Screenshot.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "platform/controls/Bubble.h"

namespace platform {
namespace {

constexpr int kBorder = 1;

int CaptionHeight(const QWidget& window)
{
    return window.fontMetrics().height() + 10;
}

// clientOrigin is the client area's top left corner in the picture. With a caption of 26, a 200 by
// 100 window gets an outer rectangle of 202 by 128.
void DrawFrame(QPainter& painter, const QWidget& window, QPoint clientOrigin)
{
    const QPalette& colours = window.palette();
    const int caption = CaptionHeight(window);
    const QRect outer(clientOrigin - QPoint(kBorder, caption + kBorder),
                      window.size() + QSize(2 * kBorder, caption + 2 * kBorder));
    // Fills the whole rectangle; the bar and the window's picture are painted over it, so only a
    // thin border remains to be seen.
    painter.fillRect(outer, colours.color(QPalette::Dark));
    const QRect bar(outer.left() + kBorder, outer.top() + kBorder, window.width(), caption);
    painter.fillRect(bar, colours.color(QPalette::Window).darker(115));
    QFont font = window.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawText(bar.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, window.windowTitle());
    // The close box of the caption.
    const QRect close(bar.right() - caption + 4, bar.top() + 4, caption - 8, caption - 8);
    painter.setPen(QPen(colours.color(QPalette::WindowText), 1.5));
    painter.drawLine(close.topLeft() + QPoint(3, 3), close.bottomRight() - QPoint(3, 3));
    painter.drawLine(close.topRight() + QPoint(-3, 3), close.bottomLeft() + QPoint(3, -3));
}

} // namespace

bool Screenshot::Save(QWidget* window, const QString& path)
{
    if (window == nullptr) {
        return false;
    }
    // A control inside a dialog has no frame or bubbles to add, so its own picture is enough.
    if (!window->isWindow()) {
        return window->grab().save(path, "PNG");
    }
    const QPoint clientOnScreen = window->mapToGlobal(QPoint(0, 0));
    const QRect client(QPoint(0, 0), window->size());
    QRect canvas = client.adjusted(-kBorder, -kBorder - CaptionHeight(*window), kBorder, kBorder);
    std::vector<Bubble*> bubbles;
    for (Bubble* bubble : window->findChildren<Bubble*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bubble->isVisible()) {
            bubbles.push_back(bubble);
            // The bubble's position is taken as a screen position, so subtracting the client's
            // brings it into canvas coordinates.
            canvas = canvas.united(QRect(bubble->pos() - clientOnScreen, bubble->size()));
        }
    }
    // At the screen's own pixel density, so a scaled desktop's picture shows its real pixels.
    const qreal ratio = window->devicePixelRatioF();
    QPixmap image(canvas.size() * ratio);
    // Lets the painter go on in logical units: a canvas of 202 by 128 at ratio 1.5 has 303 by 192
    // pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The canvas starts above and left of the client area, so its negated corner is where the
    // client goes: (-1, -27) gives (1, 27).
    const QPoint origin = -canvas.topLeft();
    DrawFrame(painter, *window, origin);
    painter.drawPixmap(origin, window->grab());
    for (Bubble* bubble : bubbles) {
        // Leaving out DrawWindowBackground keeps the bubble's background from being filled in over
        // the dialog around its shape.
        bubble->render(&painter, origin + bubble->pos() - clientOnScreen, QRegion(), QWidget::DrawChildren);
    }
    painter.end();
    return image.save(path, "PNG");
}

} // namespace platform
