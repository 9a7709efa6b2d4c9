#pragma once

#include "document/PassedPicture.h"

#include <QByteArray>
#include <QIODevice>

#include <utility>
#include <vector>

namespace ostrel {

// A device between Qt's PDF writer and the output that lets pictures into the PDF as the JPEG data
// they came as: while a picture is drawn with a stand-in image, the image object the writer makes of
// the stand-in is replaced by one that holds the picture's own data, and at the end the writer's
// cross-reference table is mended for the bytes that moved. What the writer writes otherwise goes
// through as it is. The writer's objects are read as Qt 6 writes them; anything else fails the PDF
// (`failed`) rather than making a wrong one.
class PictureInsertingDevice final : public QIODevice {
public:
    explicit PictureInsertingDevice(QIODevice& output);

    // What the writer writes until endPicture is the image object of the stand-in of `picture` (or
    // nothing, when it wrote the stand-in before).
    void beginPicture(const PassedPicture& picture);
    void endPicture();

    // What the writer writes from now on ends the PDF: its last objects and the cross-reference table,
    // handed on by endTail.
    void beginTail();
    void endTail();

    // True once what the writer wrote could not be read as expected.
    bool failed() const { return failed_; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void handOn(const QByteArray& bytes);
    bool insertPicture();
    bool mendCrossReferences();
    qint64 moved(qint64 offset) const;

    QIODevice& output_;
    bool holding_ = false;
    const PassedPicture* picture_ = nullptr;
    QByteArray held_;
    qint64 written_ = 0;   // bytes the writer wrote
    qint64 handedOn_ = 0;  // bytes handed on
    // Where the offsets of the writer's bytes and of ours begin to differ by a new amount: from each
    // writer's offset on, ours is the second minus the first more.
    std::vector<std::pair<qint64, qint64>> shifts_;
    bool failed_ = false;
};

} // namespace ostrel
