#pragma once
// The media block list of the multimedia editor and what its buttons do to it. A block is a map with an integer
// "multimedia_type_id" and at most one item list under the key of its kind; every edit changes the list, its
// blocks and their item lists in place, so that whoever holds the list sees it.
#include "base/Value.h"
#include "platform/FilePicker.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace media_blocks {

enum class Kind { bigImages = 1, smallImages = 2, videos = 3, texts = 4, tags = 5 };

// The kind of a block whose id is one of the five numbers (1 and 1.0 alike); none for anything else.
std::optional<Kind> kindOf(const base::Value& block);
QString titleOf(Kind kind);
// "image", "video", "text" or "tag".
QString listKeyOf(Kind kind);
// Kinds whose items are files in the cloud storage.
bool storesFiles(Kind kind);
base::Value newBlock(Kind kind);

// Position of the block (by identity) in the list; -1 when it is not there or the list is no list.
std::int64_t indexOf(const base::Value& list, const base::Value& block);
bool canMoveUp(const base::Value& list, const base::Value& block);
bool canMoveDown(const base::Value& list, const base::Value& block);
// Each returns whether the list changed.
bool moveUp(const base::Value& list, const base::Value& block);
bool moveDown(const base::Value& list, const base::Value& block);
bool moveToTop(const base::Value& list, const base::Value& block);
// At the index when it lies within the list, else at the end.
void insertBlock(const base::Value& list, base::Value block, std::optional<std::int64_t> index);
bool removeBlock(const base::Value& list, const base::Value& block);

// The block's item list; with `create`, a missing (null) one is made. None when the key holds anything but a list,
// which the editor leaves alone.
base::List* itemsOf(const base::Value& block, Kind kind, bool create = false);
// The item's text under the kind's key; "" for an item that is no map or holds no text there.
QString itemText(const base::Value& item, Kind kind);
// Appends {key: text}; false when the block's list key holds something else than a list.
bool appendItem(const base::Value& block, Kind kind, const QString& text);
bool removeItem(const base::Value& block, Kind kind, const base::Value& item);

// A loading indicator while a block's files are deleted.
struct Progress {
    std::function<void(double)> set;
    std::function<void()> close;
};

// What the operations use of the world: dialogs, the picker, the cloud storage and toasts.
struct Hooks {
    // The message box with the buttons "取消" and "确定": the label pressed, "" when none.
    std::function<QCoro::Task<QString>(QString message)> confirm;
    std::function<QCoro::Task<std::vector<platform::PickedFile>>(platform::FileKind kind)> pick;
    // The public address of the stored file, or "".
    std::function<QCoro::Task<QString>(base::Value content, QString objectName, std::int64_t size)> put;
    // Quiet: without a loading indicator of its own.
    std::function<QCoro::Task<bool>(QString url, bool quiet)> del;
    std::function<Progress()> openProgress;
    std::function<void(QString text)> redToast;
};

// The operations that wait for the user or the cloud. One of them at a time per block: a second upload or delete
// while one runs would orphan a stored file or append to a block that is already gone.
class Operations {
public:
    explicit Operations(Hooks hooks)
        : hooks_(std::move(hooks)) {}

    const Hooks& hooks() const { return hooks_; }
    bool busy(const base::Value& block) const;

    // "删除" of a block: blocks without stored files go at once; others after a question, file by file. Completes
    // after the list has changed (or not); false when refused because the block is busy.
    static QCoro::Task<bool> deleteBlock(std::shared_ptr<Operations> self, base::Value list, base::Value block);
    // The delete button of one picture or video: the stored file first, then the item.
    static QCoro::Task<bool> deleteFileItem(std::shared_ptr<Operations> self, base::Value block, base::Value item);
    // "添加" of an image or video block: picks several files and appends each one that uploads.
    static QCoro::Task<bool> addFiles(std::shared_ptr<Operations> self, base::Value block);

private:
    class BusyMark;
    Hooks hooks_;
    std::set<const void*> busy_;
};

} // namespace media_blocks
