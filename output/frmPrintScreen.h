#pragma once

#include <QWidget>

#include "platform/core/PictureObject.h"
#include "platform/toolkit/Form.h"

namespace output {

// The page form: a plain white form that is never shown, takes a picture as its
// background at the top-left and prints itself as one page.
class frmPrintScreen : public platform::Form<QWidget> {
    Q_OBJECT
public:
    frmPrintScreen();

    // Sizes the form to the screen and a little more, puts the picture in its top-left
    // corner, prints it and unloads. Any failing step ends it silently, and the form then
    // stays loaded.
    void PrintBitmap(const platform::PictureObject& picture);

    const platform::PictureObject& Picture() const { return m_picture; }
    void setPicture(const platform::PictureObject& picture);
    bool isUnloaded() const { return m_unloaded; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    platform::PictureObject m_picture;
    bool m_unloaded = false;
};

}  // namespace output
