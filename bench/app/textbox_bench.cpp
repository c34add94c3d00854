// The main window's text boxes on their own, beside a default QPlainTextEdit of the same size and
// font doing the same, in the same run:
// - a text of 64,000 characters set into the ciphertext box until it has painted: hex digits (no
//   break opportunity in the whole run) and Base64 (hardly any);
// - one character typed into the full box (64,000 hex digits, the cursor at the start, where the
//   most lines follow) until it has painted; the Backspace that takes it out again is not timed.
//
// Painting: QT_QPA_PLATFORM=offscreen paints nothing by itself; both sides force it with
// repaint(), which paints the box into its window's backing store at once. Keys are real key
// events (QTest::keyClick), through the application's event filters as a user's would be.
#include <string>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTest>

#include "BenchWindow.h"
#include "PlainBox.h"
#include "app/MainTemplate.h"
#include "platform/Window.h"

namespace {

constexpr int kTextLength = 64000;

std::string HexText()
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < kTextLength; ++i)
        text += kDigits[(i * 7 + i / 16) % 16];
    return text;
}

std::string Base64Text()
{
    QByteArray bytes;
    uint32_t state = 12345;
    for (int i = 0; i < kTextLength / 4 * 3; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes.toBase64().toStdString();
}

// The main window, its ciphertext box the one measured.
class MainWindow : public BenchWindow
{
public:
    platform::Window Box() const { return Item(MainIds::kCiphertext); }
    QWidget* BoxWidget() const { return platform::HandleTable::Widget(Box()); }
};

MainWindow& TheWindow()
{
    static MainWindow window;
    return window;
}

const std::string& Text(bool hex)
{
    static const std::string hexText = HexText();
    static const std::string base64Text = Base64Text();
    return hex ? hexText : base64Text;
}

// --- A text set until painted --------------------------------------------------------------------

void SetIntoBox(benchmark::State& state, bool hex)
{
    const MainWindow& window = TheWindow();
    const std::string& text = Text(hex);
    for (auto _ : state) {
        platform::SetWindowText(window.Box(), text.c_str());
        window.BoxWidget()->repaint();
    }
    if (platform::GetWindowTextLength(window.Box()) != static_cast<int>(text.size()))
        state.SkipWithError("text not set");
    state.counters["box_width"] = window.BoxWidget()->width();
    state.counters["box_height"] = window.BoxWidget()->height();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void SetIntoDefaultBox(benchmark::State& state, bool hex)
{
    PlainBox plain(TheWindow().Box());
    const std::string& text = Text(hex);
    for (auto _ : state)
        plain.Show(QString::fromStdString(text));
    if (plain.Length() != static_cast<qsizetype>(text.size()))
        state.SkipWithError("text not set");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// --- One key in a full box -----------------------------------------------------------------------

// Types "A" at the start of the full box and paints; Backspace takes it out again, untimed.
void TypeInto(benchmark::State& state, QWidget* box)
{
    box->setFocus();
    box->repaint();
    for (auto _ : state) {
        QTest::keyClick(box, Qt::Key_A);
        box->repaint();
        state.PauseTiming();
        QTest::keyClick(box, Qt::Key_Backspace);
        box->repaint();
        state.ResumeTiming();
    }
}

void TypeIntoBox(benchmark::State& state)
{
    const MainWindow& window = TheWindow();
    platform::SetWindowText(window.Box(), Text(true).c_str());
    TypeInto(state, window.BoxWidget());
    if (platform::GetWindowTextLength(window.Box()) != kTextLength)
        state.SkipWithError("the box's text changed");
}

void TypeIntoDefaultBox(benchmark::State& state)
{
    PlainBox plain(TheWindow().Box());
    plain.Edit().setPlainText(QString::fromStdString(Text(true)));
    plain.Edit().activateWindow();
    TypeInto(state, &plain.Edit());
    if (plain.Length() != kTextLength)
        state.SkipWithError("the box's text changed");
}

} // namespace

BENCHMARK_CAPTURE(SetIntoBox, Hex, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SetIntoDefaultBox, Hex, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SetIntoBox, Base64, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SetIntoDefaultBox, Base64, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(TypeIntoBox)->Unit(benchmark::kMicrosecond);
BENCHMARK(TypeIntoDefaultBox)->Unit(benchmark::kMicrosecond);
