// The main window on a high-density screen (QT_SCALE_FACTOR=2): the same layout at double size,
// and no caption, list item or number cut off at either density.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTextStream>
#include <climits>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "MainWindowFixture.h"
#include "platform/controls/UpDown.h"
#include "platform/window/HandleTable.h"

using platform::HandleTable;

namespace {

QWidget* WidgetOf(platform::Window window)
{
    return HandleTable::Widget(window);
}

// The window's size and every control's place, in the toolkit's device-independent pixels.
QStringList Layout(QWidget* window)
{
    QStringList lines{QStringLiteral("window %1 %2").arg(window->width()).arg(window->height())};
    for (QWidget* control : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!control->isWindow()) {
            const QRect r = control->geometry();
            lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(control->accessibleName())
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height());
        }
    }
    return lines;
}

// Trailing spaces of a caption take room but show nothing.
QString Fits(const QString& what, const QString& text, const QFontMetrics& metrics, const QRect& area)
{
    const int needed = metrics.horizontalAdvance(text.trimmed());
    if (needed <= area.width() && metrics.height() <= area.height()) {
        return QString();
    }
    return QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
        .arg(what, text)
        .arg(needed)
        .arg(metrics.height())
        .arg(area.width())
        .arg(area.height());
}

QString ButtonFits(QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle::SubElement contents = button->inherits("QPushButton")    ? QStyle::SE_PushButtonContents
                                        : button->inherits("QRadioButton") ? QStyle::SE_RadioButtonContents
                                                                           : QStyle::SE_CheckBoxContents;
    return Fits(QStringLiteral("button"), button->text(), button->fontMetrics(),
                button->style()->subElementRect(contents, &option, button));
}

// The title starts where the style puts it and may run to the frame's right end.
QString GroupFits(QGroupBox* group)
{
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label =
        group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    return Fits(QStringLiteral("group"), group->title(), group->fontMetrics(),
                QRect(label.topLeft(), QSize(group->width() - label.left(), label.height())));
}

QString ListFits(QComboBox* list)
{
    QStyleOptionComboBox option;
    option.initFrom(list);
    const QRect field =
        list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    for (int i = 0; i < list->count(); ++i) {
        const QString cut = Fits(QStringLiteral("list item"), list->itemText(i), list->fontMetrics(), field);
        if (!cut.isEmpty()) {
            return cut;
        }
    }
    return QString();
}

// A number box beside arrows must show the widest number they can step to.
QString NumberFits(platform::UpDown* arrows)
{
    auto* box = qobject_cast<QLineEdit*>(arrows->Buddy());
    if (box == nullptr) {
        return QStringLiteral("arrows without a box");
    }
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    const QRect field = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QString widest = QString::number(qMax(qAbs(arrows->Lower()), qAbs(arrows->Upper())));
    return Fits(QStringLiteral("number"), widest, box->fontMetrics(), field);
}

// Every text the window shows that would not fit its place: captions, button texts, every item of
// every list, and the widest number of each number box.
QStringList CutOffTexts(QWidget* window)
{
    QStringList cut;
    for (QWidget* control : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && label->pixmap().isNull()) {
            cut << Fits(QStringLiteral("label"), label->text(), label->fontMetrics(), label->contentsRect());
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            cut << ButtonFits(button);
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            cut << GroupFits(group);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            cut << ListFits(list);
        } else if (auto* arrows = qobject_cast<platform::UpDown*>(control)) {
            cut << NumberFits(arrows);
        }
    }
    cut.removeAll(QString());
    return cut;
}

using ScalingTest = MainWindowFixture;

TEST_F(ScalingTest, NothingIsCutOff)
{
    EXPECT_EQ(CutOffTexts(WidgetOf(dialog)).join(QLatin1Char('\n')).toStdString(), "");
}

// The same window built at double density, in a second run of this test program: it writes what
// it sees to the file named by this variable instead of judging it.
constexpr const char* kReportVariable = "VARNEL_SCALING_REPORT";

TEST_F(ScalingTest, DoubleDensityKeepsTheLayout)
{
    QWidget* window = WidgetOf(dialog);
    if (qEnvironmentVariableIsSet(kReportVariable)) {
        QFile report(qEnvironmentVariable(kReportVariable));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&report);
        out << "ratio " << window->devicePixelRatioF() << "\n";
        for (const QString& line : Layout(window) + CutOffTexts(window)) {
            out << line << "\n";
        }
        return;
    }

    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("report"));
    const std::string command = std::string("env QT_SCALE_FACTOR=2 ") + kReportVariable + "='" +
                                path.toStdString() + "' '" + self +
                                "' --gtest_filter=ScalingTest.DoubleDensityKeepsTheLayout >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    QFile report(path);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList seen = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.takeFirst().toStdString(), "ratio 2") << "the window was not drawn at double density";
    // Device-independent places equal at both densities: the same layout at twice the pixels.
    EXPECT_EQ(seen.join(QLatin1Char('\n')).toStdString(),
              Layout(window).join(QLatin1Char('\n')).toStdString());
}

} // namespace
