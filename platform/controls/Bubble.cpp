/*
 * Measures, places and paints the tooltip bubble, as a balloon with a stem or a plain rectangle.
 * Track stores the content and works out the body and the tip in widget coordinates; Outline joins
 * them into one path, which shapes both a balloon's window mask and the painting. ContentSize and
 * paintEvent each lay out the same rows, so a change of font, gap or padding must be made in both.
 */
#include "Bubble.h"

#include <QAccessible>
#include <QApplication>
#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

#include "platform/Messages.h"

namespace platform {
namespace {

constexpr int kPadding = 8;
constexpr int kIconSize = 16;
constexpr int kIconGap = 6;
constexpr int kLineGap = 4;
constexpr int kRadius = 8;
constexpr int kStemHeight = 16;
constexpr int kStemWidth = 18;
constexpr int kStemOffset = 24; // from the body's left edge to the stem
constexpr int kMaxTextWidth = 480;

QFont TitleFont(const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

// Track handles kTtiNone before calling this; a value not listed here gets the warning sign.
QStyle::StandardPixmap IconPixmap(int icon)
{
    switch (icon) {
    case kTtiInfo:
        return QStyle::SP_MessageBoxInformation;
    case kTtiError:
        return QStyle::SP_MessageBoxCritical;
    default:
        return QStyle::SP_MessageBoxWarning;
    }
}

} // namespace

Bubble::Bubble(QWidget* owner, bool balloon)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), balloon_(balloon)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setPalette(QToolTip::palette());
}

// The icon counts only beside a title: without one it is neither measured nor painted. The text
// wraps at kMaxTextWidth, but the title does not and can make the bubble wider.
QSize Bubble::ContentSize() const
{
    const QFontMetrics titleMetrics(TitleFont(font()));
    const QFontMetrics textMetrics(font());
    int width = 0;
    int height = 0;
    if (!title_.isEmpty()) {
        const int iconWidth = icon_.isNull() ? 0 : kIconSize + kIconGap;
        width = iconWidth + titleMetrics.horizontalAdvance(title_);
        height = qMax(icon_.isNull() ? 0 : kIconSize, titleMetrics.height()) + kLineGap;
    }
    const QRect text = textMetrics.boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::TextWordWrap, text_);
    return QSize(qMax(width, text.width()), height + text.height());
}

// Fills and places the bubble without making it visible. Called before the window is shown, it
// gives the alert from showEvent the new title and text.
void Bubble::Track(const QRect& controlOnScreen, const QString& title, const QString& text, int icon)
{
    title_ = title;
    text_ = text;
    icon_ = icon == kTtiNone
                ? QPixmap()
                : style()->standardIcon(IconPixmap(icon), nullptr, this).pixmap(kIconSize, kIconSize);
    const QSize content = ContentSize();
    // These margins must match the insets in paintEvent. Content of 100 by 40 gives a balloon body
    // of 120 by 56 and a plain one of 116 by 52.
    const QSize bodySize(content.width() + 2 * kPadding + (balloon_ ? 4 : 0),
                         content.height() + 2 * kPadding - (balloon_ ? 0 : 4));
    const QPoint target = controlOnScreen.center();
    const QScreen* screen = QGuiApplication::screenAt(target);
    const QRect area = (screen != nullptr ? screen : QGuiApplication::primaryScreen())->availableGeometry();

    QRect frame;
    if (balloon_) {
        const int totalHeight = bodySize.height() + kStemHeight;
        // Below the control with the stem up, unless only the space above takes it.
        stemUp_ = target.y() + totalHeight <= area.bottom() || target.y() - totalHeight < area.top();
        int left = target.x() - kStemOffset;
        // QRect::right() is the last column inside, hence the + 1. With the area ending at 1919, a
        // target at 1900 and a body 200 wide, left moves from 1876 to 1720 and the tip lies at
        // 180. In an area narrower than the body, the left edge wins.
        left = qMax(area.left(), qMin(left, area.right() + 1 - bodySize.width()));
        frame = QRect(QPoint(left, stemUp_ ? target.y() : target.y() - totalHeight),
                      QSize(bodySize.width(), totalHeight));
        body_ = QRect(QPoint(0, stemUp_ ? kStemHeight : 0), bodySize);
        tip_ = QPoint(target.x() - left, stemUp_ ? 0 : totalHeight);
    } else {
        int left = target.x() - bodySize.width() / 2;
        left = qMax(area.left(), qMin(left, area.right() + 1 - bodySize.width()));
        // Just below the control, centred on it, so the box it points at stays readable.
        frame = QRect(QPoint(left, controlOnScreen.bottom() + 2), bodySize);
        body_ = QRect(QPoint(0, 0), bodySize);
        tip_ = QPoint(target.x() - left, 0);
    }
    // The geometry comes first, because the mask and the stem are built from the widget's current
    // size.
    setGeometry(frame);
    CutToOutline();
    update();
}

void Bubble::CutToOutline()
{
    if (!balloon_) {
        clearMask();
        return;
    }
    // Where no compositor runs, the desktop shows a window's transparent pixels as black: the
    // window itself takes the balloon's shape, so nothing around the body and stem is drawn.
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(QPen(Qt::color1, 1));
    painter.setBrush(Qt::color1);
    painter.drawPath(Outline());
    painter.end();
    setMask(shape);
}

QPainterPath Bubble::Outline() const
{
    QPainterPath path;
    // Half a pixel inwards, the one-pixel pen covers whole pixels and stays inside the widget.
    const QRectF body = QRectF(body_).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!balloon_) {
        path.addRect(body);
        return path;
    }
    path.addRoundedRect(body, kRadius, kRadius);
    // The stem: one side straight down from the tip, the other slanting back to the body.
    const int minX = kRadius;
    // Keeps the stem's base off the rounded corners. In a body 200 wide it starts between 8 and
    // 174: a tip at 24 has its base directly in line, a tip at 180 gets one starting at 174. The
    // qMax keeps the limits in order for bodies narrower than 34.
    const int maxX = qMax(minX, body_.width() - kRadius - kStemWidth);
    const qreal baseX = qBound(minX, tip_.x(), maxX) + 0.5;
    // Reaches one pixel into the body, so that united() leaves no border line across the stem's
    // foot.
    const qreal edge = stemUp_ ? body.top() + 1 : body.bottom() - 1;
    QPainterPath stem;
    stem.moveTo(tip_.x() + 0.5, stemUp_ ? 0.5 : height() - 0.5);
    stem.lineTo(baseX + kStemWidth, edge);
    stem.lineTo(baseX, edge);
    stem.closeSubpath();
    return path.united(stem);
}

void Bubble::showEvent(QShowEvent*)
{
    // Spoken at once by a screen reader, while the focus stays on the box the bubble points at.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void Bubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    painter.setPen(QPen(colours.color(QPalette::ToolTipText), 1));
    painter.setBrush(colours.color(QPalette::ToolTipBase));
    painter.drawPath(Outline());

    const int inset = kPadding + (balloon_ ? 2 : 0);
    int x = body_.left() + inset;
    int y = body_.top() + kPadding - (balloon_ ? 0 : 2);
    painter.setPen(colours.color(QPalette::ToolTipText));
    if (!title_.isEmpty()) {
        const QFontMetrics titleMetrics(TitleFont(font()));
        const int rowHeight = qMax(icon_.isNull() ? 0 : kIconSize, titleMetrics.height());
        if (!icon_.isNull()) {
            painter.drawPixmap(x, y + (rowHeight - kIconSize) / 2, icon_);
            x += kIconSize + kIconGap;
        }
        painter.setFont(TitleFont(font()));
        painter.drawText(QRect(x, y, body_.right() - x, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, title_);
        y += rowHeight + kLineGap;
        // The text starts below the icon again, not below the title.
        x = body_.left() + inset;
    }
    painter.setFont(font());
    painter.drawText(QRect(x, y, body_.right() - x, body_.bottom() - y), Qt::TextWordWrap, text_);
}

} // namespace platform
