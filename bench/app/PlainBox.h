#pragma once

#include <QCoreApplication>
#include <QPlainTextEdit>

#include "platform/window/HandleTable.h"

// A default QPlainTextEdit, shown with the size and font of one of the window's boxes: what the
// window's boxes are measured against. Showing a text paints it at once with repaint(), as the
// benchmarks paint the window's own box.
class PlainBox
{
public:
    explicit PlainBox(platform::Window like)
    {
        const QWidget* box = platform::HandleTable::Widget(like);
        edit_.setFont(box->font());
        edit_.resize(box->size());
        edit_.show();
        QCoreApplication::processEvents();
    }

    QPlainTextEdit& Edit() { return edit_; }

    void Show(const QString& text)
    {
        edit_.setPlainText(text);
        edit_.repaint();
    }

    qsizetype Length() const { return edit_.document()->characterCount() - 1; }

private:
    QPlainTextEdit edit_;
};
