#pragma once
// Every image of the skin: the "Frame\..." images of the skin pack (with their DPI variants) and
// the program's own bitmaps, icon and cursor, each drawn here from code.

#include <QImage>
#include <QString>

#include <vector>

class CSkinCatalog {
public:
    struct Entry {
        QString path;        // "Frame/FRAME_MIN.bmp" in the pack; "res/bitmap/137.bmp" in the program
        QImage image;
        bool inPack = true;  // false: a resource of the program, not of Frame.dat
        bool indexed = false;  // written as an 8-bit palette bitmap
        bool loose = false;    // a file of its own ("Res/MessageBox/..."), in neither resource list
    };

    // Draws every image; paths are unique and sorted.
    static std::vector<Entry> Build();

    // The DPI variant suffixes and their scales, plain name first.
    static const std::vector<std::pair<QString, double>>& DpiVariants();
};
