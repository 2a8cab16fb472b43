#include "app/AboutDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace varna {

namespace {
constexpr char kTitle[] = "关于 VARNA系统配置工具";
constexpr char kProductLine[] = "VARNA  VARNA系统配置工具 2.0 版";
constexpr char kVendorAddress[] = "www.varna.example";
constexpr char kOk[] = "确定";
}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kTitle));
    auto* icon = new QLabel(this);
    icon->setPixmap(windowIcon().pixmap(32, 32));
    auto* lines = new QVBoxLayout;
    lines->addWidget(new QLabel(QString::fromUtf8(kProductLine), this));
    lines->addWidget(new QLabel(QString::fromUtf8(kVendorAddress), this));
    auto* ok = new QPushButton(QString::fromUtf8(kOk), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(lines);
    top->addWidget(ok, 0, Qt::AlignTop);
    setLayout(top);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace varna
