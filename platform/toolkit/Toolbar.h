#pragma once

#include <QString>
#include <QToolBar>
#include <memory>
#include <vector>

#include "platform/toolkit/Control.h"

class QAction;

namespace platform {

class ImageList;

enum class ButtonStyle { Default = 0, Check = 1, Separator = 3 };
enum class ButtonValue { Unpressed = 0, Pressed = 1 };

class Toolbar;

// One button of a toolbar, addressed by its 1-based index. Style and value can change
// while the program runs.
class ToolbarButton {
public:
    ToolbarButton(Toolbar& toolbar, int index, QAction* action);

    int Index() const { return m_index; }
    QString Key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    QString ToolTipText() const;
    void setToolTipText(const QString& text);
    int Image() const { return m_image; }
    void setImage(int index);
    ButtonStyle Style() const { return m_style; }
    void setStyle(ButtonStyle style);
    ButtonValue Value() const;
    void setValue(ButtonValue value);

private:
    Toolbar& m_toolbar;
    int m_index;
    QAction* m_action;
    QString m_key;
    int m_image = 0;
    ButtonStyle m_style = ButtonStyle::Default;
};

// A toolbar of buttons with keys, tool tips and pictures from an image list; a click
// hands the button to ButtonClick.
class Toolbar : public Control<QToolBar> {
    Q_OBJECT
public:
    Toolbar(const ImageList& images, QWidget* parent = nullptr);
    ~Toolbar() override;

    ToolbarButton& addButton(const QString& key, const QString& toolTip, int image,
                             ButtonStyle style = ButtonStyle::Default);
    // Raises PlatformError for an index that names no button.
    ToolbarButton& Buttons(int index);
    int buttonCount() const { return static_cast<int>(m_buttons.size()); }
    const ImageList& imageList() const { return m_images; }

signals:
    void ButtonClick(platform::ToolbarButton& button);

private:
    const ImageList& m_images;
    std::vector<std::unique_ptr<ToolbarButton>> m_buttons;
};

}  // namespace platform
