/*
 * Builds an icon-only toolbar in which each ToolbarButton works on a QAction: tool tip, icon and
 * pressed state live in the action, while key, image index and style are kept beside it. The
 * toolbar owns the buttons through unique_ptr, so references handed out stay valid as the vector
 * grows. The image list is held by reference and must outlive its use here.
 */
#include "platform/toolkit/Toolbar.h"

#include <QAction>
#include <QToolButton>

#include "platform/core/PlatformError.h"
#include "platform/toolkit/ImageList.h"

namespace platform {

namespace {
// A toolbar button is 23 x 22 pixels around its 16 x 16 picture.
constexpr QSize kButtonSize(23, 22);
}  // namespace

ToolbarButton::ToolbarButton(Toolbar& toolbar, int index, QAction* action)
    : m_toolbar(toolbar), m_index(index), m_action(action) {}

QString ToolbarButton::ToolTipText() const { return m_action->toolTip(); }

void ToolbarButton::setToolTipText(const QString& text) {
    m_action->setToolTip(text);
    m_action->setText(text);
}

void ToolbarButton::setImage(int index) {
    // Index 0 clears the picture. The index is stored last, so a lookup that throws leaves the old
    // one.
    m_action->setIcon(index == 0 ? QIcon() : m_toolbar.imageList().picture(index));
    m_image = index;
}

void ToolbarButton::setStyle(ButtonStyle style) {
    m_style = style;
    m_action->setSeparator(style == ButtonStyle::Separator);
    m_action->setCheckable(style == ButtonStyle::Check);
}

ButtonValue ToolbarButton::Value() const {
    return m_action->isChecked() ? ButtonValue::Pressed : ButtonValue::Unpressed;
}

void ToolbarButton::setValue(ButtonValue value) {
    // A plain button shows a pressed value too, as it is drawn down while pressed.
    if (value == ButtonValue::Pressed && !m_action->isCheckable()) m_action->setCheckable(true);
    m_action->setChecked(value == ButtonValue::Pressed);
    // Ends the checkable state lent for the pressed look, so later clicks don't toggle the button.
    if (value == ButtonValue::Unpressed && m_style != ButtonStyle::Check)
        m_action->setCheckable(false);
}

Toolbar::Toolbar(const ImageList& images, QWidget* parent)
    : Control<QToolBar>(parent), m_images(images) {
    setMovable(false);
    setFloatable(false);
    setIconSize(images.imageSize());
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

Toolbar::~Toolbar() = default;

ToolbarButton& Toolbar::addButton(const QString& key, const QString& toolTip, int image,
                                  ButtonStyle style) {
    auto* action = new QAction(this);
    // Counted before the button is stored, so the first gets 1; separators take an index too.
    const int index = buttonCount() + 1;
    auto button = std::make_unique<ToolbarButton>(*this, index, action);
    button->setStyle(style);
    if (style != ButtonStyle::Separator) {
        button->setKey(key);
        button->setToolTipText(toolTip);
        button->setImage(image);
    }
    addAction(action);
    // The widget exists only after addAction; a separator's is no QToolButton and keeps its own
    // size.
    if (auto* tool = qobject_cast<QToolButton*>(widgetForAction(action)))
        tool->setFixedSize(kButtonSize);
    ToolbarButton& added = *button;
    // Qt emits triggered on activation, not from setChecked, so setValue raises no ButtonClick.
    connect(action, &QAction::triggered, this, [this, &added] { emit ButtonClick(added); });
    m_buttons.push_back(std::move(button));
    return added;
}

ToolbarButton& Toolbar::Buttons(int index) {
    if (index < 1 || index > buttonCount()) throw PlatformError("Index out of bounds");
    return *m_buttons[static_cast<size_t>(index - 1)];
}

}  // namespace platform
