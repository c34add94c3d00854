#pragma once

#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace platform {

// The tooltip bubble: a balloon (rounded body with a stem whose tip touches the control's centre)
// or a plain rectangle placed at that centre. It never takes the focus. A balloon's window is cut
// to its outline, so it shows right with or without a compositor.
class Bubble : public QWidget
{
    Q_OBJECT
public:
    Bubble(QWidget* owner, bool balloon);
    bool IsBalloon() const { return balloon_; }
    const QString& Title() const { return title_; }
    const QString& Text() const { return text_; }
    QPoint TipOnScreen() const { return pos() + tip_; }
    // Shows title, icon (kTti*) and text pointing at the control's centre.
    void Track(const QRect& controlOnScreen, const QString& title, const QString& text, int icon);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSize ContentSize() const;
    QPainterPath Outline() const;
    void CutToOutline();

    bool balloon_;
    QString title_;
    QString text_;
    QPixmap icon_;
    QRect body_; // in widget coordinates
    QPoint tip_; // in widget coordinates
    bool stemUp_ = true;
};

} // namespace platform
