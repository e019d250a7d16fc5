#pragma once
// The code scanner of the personal centre and the push-settings entry. A scanned code opens a varn link, runs an
// application document named by an address, or hands a device code to the platform's device applications.
#include "host/services/IService.h"

#include <memory>
#include <stdexcept>

class QImage;

// The device's scanner; this desktop has none, so scanning ends in a tip.
class CodeScannerDevice {
public:
    virtual ~CodeScannerDevice() = default;
    // The text of one scanned code; throws when nothing was read.
    virtual QCoro::Task<QString> scan() = 0;
};

// The scanner in use; null while the device has none.
std::shared_ptr<CodeScannerDevice>& codeScannerDevice();

// Reads the first barcode or QR code in an image; empty when there is none.
QString readCodeFromImage(const QImage& image);

// A scanner that reads codes from a picture (a photo of the code) instead of a camera.
class ImageCodeScanner final : public CodeScannerDevice {
public:
    explicit ImageCodeScanner(QString imagePath)
        : imagePath_(std::move(imagePath)) {}
    QCoro::Task<QString> scan() override;

private:
    QString imagePath_;
};

// The value a page opened from a scanned varn link is popped with, else null.
QCoro::Task<base::Value> doScanCode();
QCoro::Task<void> showPushConfig();

// "wm_personal_center_scan" and "wm_push_config".
void registerScanCallbacks(VarnTable& table);
