#pragma once

class QWidget;

namespace platform {

// Sends an image of the form's client area (background, picture and controls) to the
// default printer as one page and ends the job. Works on a form that is loaded but not
// shown. The image keeps its proportions and stands at the top-left of the printable
// area of the printer's default page, as large as fits. Throws PlatformError when there is no
// default printer or the job cannot be made.
void PrintForm(QWidget& form);

}  // namespace platform
