/*
 * Checks that platform::buildDialog turns each res dialog template into a populated QDialog. Every
 * control must be findable by id with the expected Qt class, object name, controlId property and
 * text, and be placed in pixels worked out from the dialog font's base units. Fonts, control
 * styles, window flags, stacking, ending buttons and Tab order must follow the template too. Each
 * test builds a fresh QDialog. Tests that click or move focus show the dialog and wait until it is
 * exposed or active, because the simulated input needs a mapped window.
 */
#include "platform/DialogBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace tintovar;
using res::ControlKind;

// The four templates that the loop tests run through, so every control of every dialog gets
// checked.
const std::vector<int> allTemplates{res::dialog::Main, res::dialog::ScannerList,
                                    res::dialog::PresetList, res::dialog::WarmUp};

// Gives the Qt class name that a template kind must produce. A Frame becomes a QLabel, which
// matches the boxed label checked later.
const char* expectedClass(ControlKind kind)
{
    // A kind missing from this map makes at() throw std::out_of_range, so any new ControlKind used
    // in a template has to be added here.
    static const std::map<ControlKind, const char*> classes{
        {ControlKind::Frame, "QLabel"},         {ControlKind::Label, "QLabel"},
        {ControlKind::PushButton, "QPushButton"}, {ControlKind::DefaultButton, "QPushButton"},
        {ControlKind::GroupBox, "QGroupBox"},   {ControlKind::CheckBox, "QCheckBox"},
        {ControlKind::Slider, "QSlider"},       {ControlKind::Edit, "QLineEdit"},
        {ControlKind::ComboBox, "QComboBox"},   {ControlKind::ListBox, "QListWidget"},
    };
    return classes.at(kind);
}

// Returns the caption that a widget displays. Edits, combo boxes, sliders and lists fall through
// to an empty string, so their template text must be empty for the text check to pass.
QString shownText(const QWidget& widget)
{
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text();
    // QAbstractButton covers both push buttons and check boxes.
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(&widget))
        return group->title();
    return {};
}

// Worked out here from the dialog's own font, the way the builder must.
// The line height decides; the width of a unit follows in the ratio 6 : 13.
platform::DialogBaseUnits expectedBaseUnits(const QWidget& dialog)
{
    // For example, a 16-pixel line height gives base units of 96, 208 and 13.
    const int lineHeight = QFontMetrics(dialog.font()).height();
    return {6 * lineHeight, 13 * lineHeight, 13};
}

QRect expectedGeometry(const res::ControlTemplate& control, const platform::DialogBaseUnits& base)
{
    return platform::dialogUnitsToPixels(control.x, control.y, control.width, control.height, base);
}

// Builds each template and looks every control up by its id, checking the class, name, controlId
// property and text that the other helpers rely on.
TEST(DialogBuilder, MakesEveryControlFindableByIdWithItsClassAndText)
{
    for (int dialogId : allTemplates) {
        const res::DialogTemplate& dialogTemplate = res::dialogTemplate(dialogId);
        QDialog dialog;
        platform::buildDialog(dialog, dialogTemplate);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(dialogTemplate.caption));
        for (const res::ControlTemplate& control : dialogTemplate.controls) {
            SCOPED_TRACE(testing::Message() << dialogId << " control " << control.id);
            QWidget* widget = platform::controlById(dialog, control.id);
            ASSERT_NE(widget, nullptr);
            EXPECT_STREQ(widget->metaObject()->className(), expectedClass(control.kind));
            // For example, id 1002 must give the object name "control1002".
            EXPECT_EQ(widget->objectName(), QStringLiteral("control%1").arg(control.id));
            EXPECT_EQ(widget->property("controlId").toInt(), control.id);
            EXPECT_EQ(shownText(*widget), QString::fromUtf8(control.text));
        }
        // An id the test expects no template to use must give nullptr, not some other widget.
        EXPECT_EQ(platform::controlById(dialog, 4242), nullptr);
    }
}

TEST(DialogBuilder, TypedLookupChecksTheClass)
{
    QDialog dialog;
    platform::buildDialog(dialog, res::dialogTemplate(res::dialog::Main));
    EXPECT_NE(platform::control<QSlider>(dialog, res::id::GammaSlider), nullptr);
    // The typed lookup gives nullptr when the widget with that id is not of the requested class,
    // even though the id exists.
    EXPECT_EQ(platform::control<QLineEdit>(dialog, res::id::GammaSlider), nullptr);
}

TEST(DialogBuilder, TheMainDialogsFramesHaveThePagesProportions)
{
    QDialog dialog;
    platform::buildDialog(dialog, res::dialogTemplate(res::dialog::Main));
    for (int frameId : {res::id::OriginalFrame, res::id::AdjustedFrame}) {
        const QSize frame = platform::controlById(dialog, frameId)->size();
        // 327 by 460 pixels where the templates were drawn: close to A4.
        EXPECT_NEAR(double(frame.width()) / frame.height(), 327.0 / 460.0, 0.005) << frameId;
    }
}

TEST(DialogBuilder, SizesAndPlacesControlsFromTheDialogFont)
{
    for (int dialogId : allTemplates) {
        const res::DialogTemplate& dialogTemplate = res::dialogTemplate(dialogId);
        QDialog dialog;
        platform::buildDialog(dialog, dialogTemplate);
        const platform::DialogBaseUnits base = expectedBaseUnits(dialog);
        // The whole dialog converts from origin 0,0, so only the size matters. Equal minimum and
        // maximum sizes mean the dialog cannot be resized.
        const QSize size =
            platform::dialogUnitsToPixels(0, 0, dialogTemplate.width, dialogTemplate.height, base).size();
        EXPECT_EQ(dialog.minimumSize(), size) << dialogId;
        EXPECT_EQ(dialog.maximumSize(), size) << dialogId;

        for (const res::ControlTemplate& control : dialogTemplate.controls) {
            SCOPED_TRACE(testing::Message() << dialogId << " control " << control.id);
            const QWidget* widget = platform::controlById(dialog, control.id);
            ASSERT_NE(widget, nullptr);
            const QRect expected = expectedGeometry(control, base);
            if (control.kind != ControlKind::ComboBox) {
                EXPECT_EQ(widget->geometry(), expected);
                continue;
            }
            // The template's height is the open list's; the closed box keeps its own.
            EXPECT_EQ(widget->x(), expected.x());
            EXPECT_EQ(widget->y(), expected.y());
            EXPECT_EQ(widget->width(), expected.width());
            // A closed combo box takes its height from its own size hint rather than from the
            // template.
            EXPECT_EQ(widget->height(), widget->sizeHint().height());
            EXPECT_LT(widget->height(), expected.height());
        }
    }
}

TEST(DialogBuilder, UsesTheTemplatePointSizeWithTheApplicationFamilyWhenTheFontIsMissing)
{
    // Uses a family name that should not be installed, with 11 points and no controls, so the
    // fallback is the only thing under test.
    const res::DialogTemplate missing{1, "Missing", "No Such Font Family 7Q", 11, 100, 50, {}};
    QDialog dialog;
    platform::buildDialog(dialog, missing);
    EXPECT_EQ(dialog.font().family(), QApplication::font().family());
    EXPECT_EQ(dialog.font().pointSize(), 11);
}

TEST(DialogBuilder, UsesTheTemplateFontWhenInstalled)
{
    const QStringList families = QFontDatabase::families();
    if (families.isEmpty())
        GTEST_SKIP() << "no fonts installed";
    // Pick one that is not the default, so falling back would show.
    QString family = families.first();
    // Takes the first family that differs from the application's. If there is none, the first
    // family stays, and the test can then pass by fallback.
    for (const QString& candidate : families) {
        if (candidate != QApplication::font().family()) {
            family = candidate;
            break;
        }
    }
    // Holds the UTF-8 bytes whose constData() pointer goes into the template, so they must outlive
    // the buildDialog call.
    const QByteArray familyUtf8 = family.toUtf8();
    const res::DialogTemplate installed{1, "Installed", familyUtf8.constData(), 9, 100, 50, {}};
    QDialog dialog;
    platform::buildDialog(dialog, installed);
    EXPECT_EQ(dialog.font().family(), family);
    EXPECT_EQ(dialog.font().pointSize(), 9);
}

TEST(DialogBuilder, ControlsCarryTheTemplateStyles)
{
    QDialog dialog;
    platform::buildDialog(dialog, res::dialogTemplate(res::dialog::Main));

    EXPECT_TRUE(platform::control<QPushButton>(dialog, res::id::Scan)->isDefault());
    EXPECT_FALSE(platform::control<QPushButton>(dialog, res::id::Cancel)->isDefault());

    const auto* frame = platform::control<QLabel>(dialog, res::id::OriginalFrame);
    EXPECT_EQ(frame->frameShape(), QFrame::Box);
    EXPECT_EQ(frame->palette().color(QPalette::WindowText), QColor(Qt::black));

    EXPECT_TRUE(platform::control<QLabel>(dialog, res::id::PresetLabel)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(platform::control<QLabel>(dialog, res::id::GammaLabel)->alignment() & Qt::AlignLeft);
    for (int editId : {res::id::BrightnessEdit, res::id::GammaEdit}) {
        const auto* edit = platform::control<QLineEdit>(dialog, editId);
        EXPECT_TRUE(edit->alignment() & Qt::AlignHCenter) << editId;
        EXPECT_TRUE(edit->hasFrame()) << editId;
    }

    const auto* slider = platform::control<QSlider>(dialog, res::id::ShadowSlider);
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksAbove);

    QDialog list;
    platform::buildDialog(list, res::dialogTemplate(res::dialog::ScannerList));
    auto* listBox = platform::control<QListWidget>(list, res::id::ScannerListBox);
    listBox->addItems({QStringLiteral("Zeta"), QStringLiteral("Alpha")});
    // Items keep the order they were added in: "Zeta" stays first, which shows the list box does
    // not sort.
    EXPECT_EQ(listBox->item(0)->text(), QStringLiteral("Zeta"));
    EXPECT_EQ(listBox->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(platform::control<QPushButton>(list, res::id::Ok)->isDefault());

    QDialog warmUp;
    platform::buildDialog(warmUp, res::dialogTemplate(res::dialog::WarmUp));
    EXPECT_TRUE(platform::control<QLabel>(warmUp, res::id::WarmUpText)->alignment() & Qt::AlignHCenter);
}

TEST(DialogBuilder, WindowFrameFollowsTheTemplate)
{
    QDialog main;
    platform::buildDialog(main, res::dialogTemplate(res::dialog::Main));
    EXPECT_TRUE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(main.windowFlags() & Qt::WindowCloseButtonHint);

    QDialog list;
    platform::buildDialog(list, res::dialogTemplate(res::dialog::ScannerList));
    // The scanner list has no close button but is still a top-level window.
    EXPECT_FALSE(list.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(list.isWindow());
}

// One parameter row: the template to build, the button to click and the result the dialog should
// end with.
struct ButtonCase {
    int dialogId;
    int buttonId;
    QDialog::DialogCode result;
};

// Lets gtest print a case by its ids instead of as raw bytes.
void PrintTo(const ButtonCase& item, std::ostream* out)
{
    *out << "dialog " << item.dialogId << " button " << item.buttonId;
}

class EndingButtons : public testing::TestWithParam<ButtonCase> {};

TEST_P(EndingButtons, ClickEndsTheDialogWithItsResult)
{
    const ButtonCase& item = GetParam();
    QDialog dialog;
    platform::buildDialog(dialog, res::dialogTemplate(item.dialogId));
    // QDialog::Rejected is 0, the same as a fresh dialog's result. Starting from -1 shows that a
    // Cancel click really set the result.
    dialog.setResult(-1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    QTest::mouseClick(platform::controlById(dialog, item.buttonId), Qt::LeftButton);

    EXPECT_EQ(dialog.result(), item.result);
    EXPECT_FALSE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Templates, EndingButtons,
    testing::Values(ButtonCase{res::dialog::PresetList, res::id::Ok, QDialog::Accepted},
                    ButtonCase{res::dialog::PresetList, res::id::Cancel, QDialog::Rejected},
                    ButtonCase{res::dialog::ScannerList, res::id::Ok, QDialog::Accepted},
                    ButtonCase{res::dialog::Main, res::id::Cancel, QDialog::Rejected}),
    [](const testing::TestParamInfo<ButtonCase>& info) {
        // Builds names such as "Dialog<id>Button<id>"; the four cases differ in at least one id,
        // so each name is unique.
        return "Dialog" + std::to_string(info.param.dialogId) + "Button" +
               std::to_string(info.param.buttonId);
    });

// A dialog that saves its state on Cancel does it in reject(); the Cancel
// button must reach that override, like Escape does.
TEST(DialogBuilder, CancelButtonReachesAnOverriddenReject)
{
    // Counts reject() calls so the test can see whether the Cancel click goes through the virtual
    // override.
    class SavingDialog : public QDialog {
    public:
        int rejects = 0;
        void reject() override
        {
            ++rejects;
            QDialog::reject();
        }
    };
    SavingDialog dialog;
    platform::buildDialog(dialog, res::dialogTemplate(res::dialog::Main));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    QTest::mouseClick(platform::controlById(dialog, res::id::Cancel), Qt::LeftButton);

    // Exactly one call: the click must reach the override once, not bypass it or trigger it twice.
    EXPECT_EQ(dialog.rejects, 1);
}

// Counts the mouse presses that reach the widget it watches.
class PressCounter : public QObject {
public:
    int count = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++count;
        // The base filter returns false, so the press still goes on to the watched widget.
        return QObject::eventFilter(watched, event);
    }
};

// Sent to the window, so the click goes wherever the window's stacking puts it.
void clickInWindow(QWidget& dialog, const QPoint& position)
{
    // The position is in the window's coordinates, so Qt's own hit testing picks the receiving
    // widget.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, position);
}

TEST(DialogBuilder, GroupBoxesLieBelowTheControlsInsideThem)
{
    const res::DialogTemplate& mainTemplate = res::dialogTemplate(res::dialog::Main);
    QDialog dialog;
    platform::buildDialog(dialog, mainTemplate);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    std::vector<const QWidget*> groups;
    for (const res::ControlTemplate& control : mainTemplate.controls) {
        if (control.kind == ControlKind::GroupBox)
            groups.push_back(platform::controlById(dialog, control.id));
    }
    // The Main template is expected to hold exactly two group boxes.
    ASSERT_EQ(groups.size(), 2U);

    int covered = 0;
    for (const res::ControlTemplate& control : mainTemplate.controls) {
        QWidget* widget = platform::controlById(dialog, control.id);
        const QPoint centre = widget->geometry().center();
        const bool insideGroup = std::any_of(groups.begin(), groups.end(), [&](const QWidget* group) {
            // A group box sits inside its own geometry, so it is excluded when testing itself.
            return group != widget && group->geometry().contains(centre);
        });
        if (!insideGroup)
            continue;
        ++covered;
        QWidget* hit = dialog.childAt(centre);
        // The widget found at the centre must be the control or one of its children, not the group
        // box stacked over it.
        EXPECT_TRUE(hit == widget || widget->isAncestorOf(hit)) << "control " << control.id;
    }
    // At least 15 controls must lie inside a group, so the stacking check cannot pass by finding
    // almost nothing.
    EXPECT_GE(covered, 15);

    QWidget* slider = platform::controlById(dialog, res::id::BrightnessSlider);
    PressCounter sliderPresses;
    slider->installEventFilter(&sliderPresses);
    clickInWindow(dialog, slider->geometry().center());
    EXPECT_EQ(sliderPresses.count, 1);

    auto* deleteButton = platform::control<QPushButton>(dialog, res::id::Delete);
    QSignalSpy clicks(deleteButton, &QPushButton::clicked);
    clickInWindow(dialog, deleteButton->geometry().center());
    EXPECT_EQ(clicks.count(), 1);
}

TEST(DialogBuilder, TabKeyFollowsTemplateOrder)
{
    QDialog dialog;
    platform::buildDialog(dialog, res::dialogTemplate(res::dialog::Main));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // The ids in the order Tab should visit them. The list starts and ends at 1002, so its 17 Tab
    // presses also check that focus wraps from the last control back to the first.
    const std::vector<int> expected{1002, 2,    1042, 1019, 1021, 1022, 1023, 1024, 1030,
                                    1045, 1046, 1047, 1048, 1049, 1066, 1012, 1075, 1002};
    // Focus starts on the first id, and each later step records whichever widget Tab moved focus
    // to.
    platform::controlById(dialog, expected.front())->setFocus(Qt::TabFocusReason);
    std::vector<int> visited{QApplication::focusWidget()->property("controlId").toInt()};
    for (std::size_t step = 1; step < expected.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->property("controlId").toInt());
    }
    EXPECT_EQ(visited, expected);
}

} // namespace
