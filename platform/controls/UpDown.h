#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// Up and down arrows that step the number in a buddy box within a range, wrapping around at the
// ends when asked.
class UpDown : public QWidget
{
    Q_OBJECT
public:
    UpDown(bool wrap, QWidget* parent);
    void SetBuddy(QWidget* buddy) { buddy_ = buddy; }
    QWidget* Buddy() const { return buddy_; }
    void SetRange(int lower, int upper);
    int Lower() const { return lower_; }
    int Upper() const { return upper_; }
    // One click on an arrow: the buddy shows the new value, set as the program would set it.
    void Step(int delta);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* up_;
    QWidget* down_;
    QPointer<QWidget> buddy_;
    bool wrap_;
    int lower_ = 0;
    int upper_ = 100;
    int value_ = 0;
};

} // namespace platform
