// A program for the test of killed saves: saves a 4K picture of one colour over the file
// given, again and again with the next colour each time, saying each colour's number
// before it starts that save, until it is killed.
#include <QImage>
#include <QString>
#include <cstdio>

#include "platform/pictureio/PictureFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const QString target = QString::fromLocal8Bit(argv[1]);
    QImage picture(3840, 2160, QImage::Format_RGB32);
    for (unsigned number = 1;; ++number) {
        picture.fill(qRgb(int(number % 251), int(number / 251 % 251), 200));
        std::printf("%u\n", number);
        std::fflush(stdout);
        platform::SavePicture(platform::PictureObject(picture), target);
    }
}
