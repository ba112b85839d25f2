#pragma once

#include <memory>

namespace platform {
class PictureSurface;
}

namespace output {

class frmPrintScreen;

// Copy and Print: the two commands that hand the current picture to the outside world.
class CopyAndPrint {
public:
    explicit CopyAndPrint(platform::PictureSurface& Picture2);
    ~CopyAndPrint();

    // Puts the picture on the clipboard and confirms it.
    void Copy();
    // Prints the picture through the page form on the default printer.
    void Print();

    // The shared page form while it is loaded (null otherwise).
    frmPrintScreen* printScreen() const { return m_printScreen.get(); }

private:
    platform::PictureSurface& m_picture2;
    std::unique_ptr<frmPrintScreen> m_printScreen;
};

}  // namespace output
