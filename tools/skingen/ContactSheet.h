#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace skingen {

struct SheetItem {
    QString name;
    QImage picture;
};

// All pictures on one page, large ones scaled down, each with its name and
// pixel size, over a checker pattern that shows transparency.
QImage MakeContactSheet(const std::vector<SheetItem>& items);

}  // namespace skingen

namespace skingen {

// The pictures put together the way the windows use them (main window frame,
// unit icons, the camera pad over its window), for judging the look.
QImage MakeScenePreview(const std::vector<SheetItem>& items);

}  // namespace skingen
