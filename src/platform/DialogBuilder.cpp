#include "platform/DialogBuilder.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <QVariant>

#include <cstdint>
#include <limits>
#include <vector>

namespace tintovar::platform {

namespace {

const char* const ControlIdProperty = "controlId";

Qt::Alignment textAlignment(unsigned style)
{
    // Static texts and edit boxes of the templates start at their top line.
    if (style & res::AlignCentre)
        return Qt::AlignHCenter | Qt::AlignTop;
    if (style & res::AlignRight)
        return Qt::AlignRight | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

QWidget* makeFrame(QDialog& dialog)
{
    auto* frame = new QLabel(&dialog);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(palette);
    return frame;
}

QWidget* makeLabel(QDialog& dialog, const QString& text, unsigned style)
{
    auto* label = new QLabel(text, &dialog);
    label->setAlignment(textAlignment(style));
    // Language files supply these texts; never let them turn into markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* makePushButton(QDialog& dialog, const res::ControlTemplate& control)
{
    auto* button = new QPushButton(QString::fromUtf8(control.text), &dialog);
    button->setDefault(control.kind == res::ControlKind::DefaultButton);
    // Connected to the virtual slots, so a dialog that overrides reject() to
    // save its state gets the Cancel button, Escape and the close box alike.
    if (control.id == res::id::Ok)
        QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (control.id == res::id::Cancel)
        QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::reject);
    return button;
}

QWidget* makeSlider(QDialog& dialog)
{
    auto* slider = new QSlider(Qt::Horizontal, &dialog);
    slider->setTickPosition(QSlider::TicksAbove);
    return slider;
}

QWidget* makeEdit(QDialog& dialog, unsigned style)
{
    // The "multi-line" boxes of the templates hold one short number; a
    // single-line edit shows it the same and keeps Enter for the default button.
    auto* edit = new QLineEdit(&dialog);
    if (style & res::AlignCentre)
        edit->setAlignment(Qt::AlignCenter);
    return edit;
}

QWidget* makeListBox(QDialog& dialog)
{
    // Entry i must stay item i: callers index their own arrays with the row.
    auto* list = new QListWidget(&dialog);
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QWidget* makeControl(QDialog& dialog, const res::ControlTemplate& control)
{
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
    case res::ControlKind::Frame:
        return makeFrame(dialog);
    case res::ControlKind::Label:
        return makeLabel(dialog, text, control.style);
    case res::ControlKind::PushButton:
    case res::ControlKind::DefaultButton:
        return makePushButton(dialog, control);
    case res::ControlKind::GroupBox:
        return new QGroupBox(text, &dialog);
    case res::ControlKind::CheckBox:
        return new QCheckBox(text, &dialog);
    case res::ControlKind::Slider:
        return makeSlider(dialog);
    case res::ControlKind::Edit:
        return makeEdit(dialog, control.style);
    case res::ControlKind::ComboBox:
        return new QComboBox(&dialog);
    case res::ControlKind::ListBox:
        return makeListBox(dialog);
    }
    return nullptr;
}

QRect controlGeometry(const QWidget& widget, const res::ControlTemplate& control,
                      const DialogBaseUnits& base)
{
    QRect geometry = dialogUnitsToPixels(control.x, control.y, control.width, control.height, base);
    // A drop-down's template height is that of its open list; the closed box
    // takes the height the platform gives it.
    if (control.kind == res::ControlKind::ComboBox)
        geometry.setHeight(widget.sizeHint().height());
    return geometry;
}

Qt::WindowFlags windowFlags(unsigned style)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & res::SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & res::MinimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style & res::MaximizeBox)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

} // namespace

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t magnitude = (product < 0 ? -product : product);
    const std::int64_t divisor = (c < 0 ? -std::int64_t{c} : std::int64_t{c});
    const std::int64_t rounded = (magnitude + divisor / 2) / divisor;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t result = negative ? -rounded : rounded;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}

QRect dialogUnitsToPixels(int x, int y, int width, int height, int baseX, int baseY)
{
    // Each figure is scaled on its own, not as left and right edges, so a
    // control's width does not depend on where it stands.
    return {mulDiv(x, baseX, 4), mulDiv(y, baseY, 8), mulDiv(width, baseX, 4),
            mulDiv(height, baseY, 8)};
}

QRect dialogUnitsToPixels(int x, int y, int width, int height, const DialogBaseUnits& base)
{
    return {mulDiv(x, base.x, 4 * base.scale), mulDiv(y, base.y, 8 * base.scale),
            mulDiv(width, base.x, 4 * base.scale), mulDiv(height, base.y, 8 * base.scale)};
}

DialogBaseUnits dialogBaseUnits(const QFont& font)
{
    // The templates' font gave 6 by 13 pixels; its frames are close to A4
    // only in that ratio.
    constexpr int classicWidth = 6;
    constexpr int classicHeight = 13;
    const int lineHeight = QFontMetrics(font).height();
    return {classicWidth * lineHeight, classicHeight * lineHeight, classicHeight};
}

QFont dialogFont(const res::DialogTemplate& dialogTemplate)
{
    const QString family = QString::fromUtf8(dialogTemplate.fontFamily);
    // The templates name Windows fonts, which a Linux desktop seldom has;
    // keeping the size at least keeps the proportions of the layout.
    QFont font = QFontDatabase::families().contains(family, Qt::CaseInsensitive)
                     ? QFont(family)
                     : QGuiApplication::font();
    font.setPointSize(dialogTemplate.pointSize);
    return font;
}

void buildDialog(QDialog& dialog, const res::DialogTemplate& dialogTemplate)
{
    dialog.setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    dialog.setWindowFlags(windowFlags(dialogTemplate.style));
    dialog.setFont(dialogFont(dialogTemplate));

    const DialogBaseUnits base = dialogBaseUnits(dialog.font());
    const QRect size = dialogUnitsToPixels(0, 0, dialogTemplate.width, dialogTemplate.height, base);
    dialog.setFixedSize(size.size());

    std::vector<QWidget*> created;
    for (const res::ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = makeControl(dialog, control);
        widget->setObjectName(QStringLiteral("control%1").arg(control.id));
        widget->setProperty(ControlIdProperty, control.id);
        widget->setGeometry(controlGeometry(*widget, control, base));
        created.push_back(widget);
    }

    // A group box drawn over its contents would take their mouse clicks.
    for (QWidget* widget : created) {
        if (qobject_cast<QGroupBox*>(widget) != nullptr)
            widget->lower();
    }

    for (std::size_t index = 1; index < created.size(); ++index)
        QWidget::setTabOrder(created[index - 1], created[index]);
}

QWidget* controlById(const QWidget& dialog, int id)
{
    const QList<QWidget*> children = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const QVariant childId = child->property(ControlIdProperty);
        if (childId.isValid() && childId.toInt() == id)
            return child;
    }
    return nullptr;
}

} // namespace tintovar::platform
