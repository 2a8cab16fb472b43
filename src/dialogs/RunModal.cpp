/*
 * Takes the mouse grab from another widget before exec(); the dialog's own grab stays.
 */
#include "RunModal.h"

#include <QDialog>
#include <QWidget>

namespace varna {

int RunModal(QDialog& dialog) {
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber != nullptr && grabber != &dialog) {
        grabber->releaseMouse();
    }
    return dialog.exec();
}

}  // namespace varna
