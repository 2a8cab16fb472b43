#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/ImageMemory.h"

namespace varna {
namespace {

// Large images live in their own mapping; they must behave like any QImage:
// painted on, shared, detached on write, and released by their last copy.
TEST(ImageMemory, LargeAndSmallImagesBehaveLikeQImages) {
    for (const QSize size : {QSize(1335, 705), QSize(1920, 1080), QSize(30, 20), QSize(0, 5)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage image = AllocateImage(size, QImage::Format_ARGB32_Premultiplied);
        if (size.isEmpty()) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(image.bytesPerLine(), size.width() * 4);
        image.fill(qRgb(10, 20, 30));
        {
            QPainter painter(&image);
            painter.fillRect(0, 0, 2, 2, QColor(200, 0, 0));
        }
        QImage copy = image;  // shared until written
        copy.setPixel(size.width() - 1, size.height() - 1, qRgb(1, 2, 3));
        EXPECT_EQ(image.pixel(size.width() - 1, size.height() - 1), qRgb(10, 20, 30));
        EXPECT_EQ(image.pixel(0, 0), qRgb(200, 0, 0));
        QImage survivor = image;
        image = QImage();  // the mapping stays while a copy holds it
        EXPECT_EQ(survivor.pixel(1, 1), qRgb(200, 0, 0));
        EXPECT_EQ(copy.pixel(0, 0), qRgb(200, 0, 0));
    }
}

}  // namespace
}  // namespace varna
