/*
 * Edits a shared list of media blocks in place and runs the slower steps that also touch cloud
 * storage. The plain functions find blocks and items by identity, check the position and then
 * change the list, reporting whether anything changed. The coroutines of Operations build on them:
 * they check the kind, mark the block busy, wait for the hooks and then remove or append items.
 * Because a script may alter the same list during a wait, item lists are looked up again
 * afterwards instead of being kept.
 */
#include "component/middleWidget/MultiMediaBlocks.h"

#include "component/middleWidget/CloudFiles.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace media_blocks {

namespace {

const QString kTypeKey = u"multimedia_type_id"_s;

// Null for a value that is no list; callers either test for it or have already found the block
// through indexOf.
base::List* blockList(const Value& list) {
    return list.asList();
}

// A list key that holds neither nothing nor a list: the editor neither shows nor adds items there.
bool itemsUsable(const Value& block, Kind kind) {
    const Value items = block.get(listKeyOf(kind));
    return items.isNull() || items.isList();
}

} // namespace

std::optional<Kind> kindOf(const Value& block) {
    if (!block.isMap()) return std::nullopt;
    const Value id = block.get(kTypeKey);
    if (!id.isNum()) return std::nullopt;
    const double n = id.toDouble();
    // The comparison is made on doubles without truncating, so 2.0 gives smallImages while 2.5
    // matches no kind.
    for (Kind k : {Kind::bigImages, Kind::smallImages, Kind::videos, Kind::texts, Kind::tags})
        if (n == double(int(k))) return k;
    return std::nullopt;
}

QString titleOf(Kind kind) {
    switch (kind) {
    case Kind::bigImages:
        return u"大图"_s;
    case Kind::smallImages:
        return u"小图"_s;
    case Kind::videos:
        return u"视频"_s;
    case Kind::texts:
        return u"文字"_s;
    case Kind::tags:
        return u"标签"_s;
    }
    return {};
}

QString listKeyOf(Kind kind) {
    switch (kind) {
    case Kind::bigImages:
    // Both picture kinds share one key, so the type id alone tells a big-picture block from a
    // small-picture one.
    case Kind::smallImages:
        return u"image"_s;
    case Kind::videos:
        return u"video"_s;
    case Kind::texts:
        return u"text"_s;
    case Kind::tags:
        return u"tag"_s;
    }
    return {};
}

bool storesFiles(Kind kind) {
    return kind == Kind::bigImages || kind == Kind::smallImages || kind == Kind::videos;
}

Value newBlock(Kind kind) {
    // The block starts without an item list; itemsOf creates it when the first item is appended.
    return Value::map({{Value(kTypeKey), Value(std::int64_t(kind))}});
}

std::int64_t indexOf(const Value& list, const Value& block) {
    const base::List* l = blockList(list);
    if (!l) return -1;
    // Identity, not equality: two new text blocks have equal contents, and a move or removal must
    // hit the one that was tapped.
    for (std::int64_t i = 0; i < l->size(); ++i)
        if ((*l)[i].identical(block)) return i;
    return -1;
}

bool canMoveUp(const Value& list, const Value& block) {
    return indexOf(list, block) > 0;
}

bool canMoveDown(const Value& list, const Value& block) {
    const std::int64_t i = indexOf(list, block);
    // The test for -1 comes first because it also proves that the list is a list before it is
    // dereferenced. With three blocks, index 1 may move down and index 2 may not.
    return i >= 0 && i < blockList(list)->size() - 1;
}

namespace {

// `to` is the position after the removal. Moving A to 1 in [A, B, C] first leaves [B, C], then
// gives [B, A, C]. `block` is read again after the removal, so it has to be the caller's own
// handle and not a reference into the list.
bool moveBlock(const Value& list, const Value& block, std::int64_t to) {
    const std::int64_t from = indexOf(list, block);
    if (from < 0 || from == to) return false;
    base::List* l = blockList(list);
    l->removeAt(from);
    l->insert(to, block);
    return true;
}

} // namespace

bool moveUp(const Value& list, const Value& block) {
    return canMoveUp(list, block) && moveBlock(list, block, indexOf(list, block) - 1);
}

bool moveDown(const Value& list, const Value& block) {
    return canMoveDown(list, block) && moveBlock(list, block, indexOf(list, block) + 1);
}

bool moveToTop(const Value& list, const Value& block) {
    return canMoveUp(list, block) && moveBlock(list, block, 0);
}

void insertBlock(const Value& list, Value block, std::optional<std::int64_t> index) {
    base::List* l = blockList(list);
    if (!l) return;
    // An index equal to the size is still valid and means the end. A stale index beyond it, such
    // as 4 in a list shortened to 2, appends instead of failing.
    if (index && *index >= 0 && *index <= l->size())
        l->insert(*index, std::move(block));
    else
        l->append(std::move(block));
}

bool removeBlock(const Value& list, const Value& block) {
    const std::int64_t i = indexOf(list, block);
    if (i < 0) return false;
    blockList(list)->removeAt(i);
    return true;
}

base::List* itemsOf(const Value& block, Kind kind, bool create) {
    base::Map* map = block.asMap();
    if (!map) return nullptr;
    const QString key = listKeyOf(kind);
    // A missing key and a stored null both get a new list. Any other value is kept, and the lookup
    // below then returns null for it unless it is a list.
    if (create && map->value(key).isNull()) map->insert(Value(key), Value::list());
    return map->value(key).asList();
}

QString itemText(const Value& item, Kind kind) {
    return item.get(listKeyOf(kind)).toString();
}

bool appendItem(const Value& block, Kind kind, const QString& text) {
    base::List* items = itemsUsable(block, kind) ? itemsOf(block, kind, true) : nullptr;
    if (!items) return false;
    items->append(Value::map({{Value(listKeyOf(kind)), Value(text)}}));
    return true;
}

bool removeItem(const Value& block, Kind kind, const Value& item) {
    base::List* items = itemsOf(block, kind);
    if (!items) return false;
    for (std::int64_t i = 0; i < items->size(); ++i)
        if ((*items)[i].identical(item)) {
            items->removeAt(i);
            return true;
        }
    return false;
}

// Holds a block busy for as long as the coroutine's frame holds the mark, across its waits, and
// releases it on each return or exception. The key is the map's bare address; the coroutine's own
// `block` parameter keeps that map alive. Copying is disabled because the first copy destroyed
// would release the block too early.
class Operations::BusyMark {
public:
    BusyMark(Operations& ops, const Value& block)
        : ops_(ops)
        , key_(block.asMap()) {
        ops_.busy_.insert(key_);
    }
    ~BusyMark() { ops_.busy_.erase(key_); }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    Operations& ops_;
    const void* key_;
};

bool Operations::busy(const Value& block) const {
    return busy_.contains(block.asMap());
}

// The parameters are taken by value so that the coroutine's frame keeps the operations, the list
// and the block alive while it waits, even if the view has gone.
QCoro::Task<bool> Operations::deleteBlock(std::shared_ptr<Operations> self, Value list, Value block) {
    const std::optional<Kind> kind = kindOf(block);
    // No wait lies between this busy test and the mark below, so a second tap cannot slip in
    // between.
    if (!kind || self->busy(block) || indexOf(list, block) < 0) co_return false;
    const BusyMark mark(*self, block);
    const base::List* items = storesFiles(*kind) ? itemsOf(block, *kind) : nullptr;
    if (!items || items->isEmpty()) co_return removeBlock(list, block);

    const Hooks& h = self->hooks_;
    const QString question = u"该条媒体资源已经存储至云端，确定删除吗?"_s;
    const QString answer = co_await h.confirm(question);
    if (answer != u"确定"_s) co_return false;
    const Progress progress = h.openProgress ? h.openProgress() : Progress{};
    std::vector<Value> deleted;
    // The list is read afresh at each step: a script may change it while a request runs.
    for (std::int64_t i = 0;; ++i) {
        // Items stay in the list during the loop, so the index is not shifted by the deletions.
        // With three items of which the second fails, all three are tried, the first and third are
        // removed afterwards and the block stays with the second.
        items = itemsOf(block, *kind);
        if (!items || i >= items->size()) break;
        const Value item = (*items)[i];
        if (progress.set) progress.set(double(i + 1) / double(items->size()));
        const QString text = itemText(item, *kind);
        const bool ok = co_await h.del(text, true);
        if (ok)
            deleted.push_back(item);
        else
            h.redToast(u"删除子条目失败"_s);
    }
    if (progress.close) progress.close();
    for (const Value& item : deleted)
        removeItem(block, *kind, item);
    items = itemsOf(block, *kind);
    // The block goes only once its item list is empty. The result is true even when failed items
    // keep it in place.
    if (!items || items->isEmpty()) removeBlock(list, block);
    co_return true;
}

QCoro::Task<bool> Operations::deleteFileItem(std::shared_ptr<Operations> self, Value block, Value item) {
    const std::optional<Kind> kind = kindOf(block);
    if (!kind || !storesFiles(*kind) || self->busy(block)) co_return false;
    const BusyMark mark(*self, block);
    const QString text = itemText(item, *kind);
    // The item is removed only after the storage reports success, so a failed deletion leaves it
    // in the list to be tried again.
    const bool ok = co_await self->hooks_.del(text, false);
    if (!ok) {
        self->hooks_.redToast(*kind == Kind::videos ? u"删除视频失败"_s : u"删除图片失败"_s);
        co_return false;
    }
    co_return removeItem(block, *kind, item);
}

QCoro::Task<bool> Operations::addFiles(std::shared_ptr<Operations> self, Value block) {
    const std::optional<Kind> kind = kindOf(block);
    // A file stored for a list that cannot take it would be left behind.
    if (!kind || !storesFiles(*kind) || self->busy(block) || !itemsUsable(block, *kind)) co_return false;
    const BusyMark mark(*self, block);
    const Hooks& h = self->hooks_;
    const platform::FileKind fileKind = *kind == Kind::videos ? platform::FileKind::Video : platform::FileKind::Image;
    const std::vector<platform::PickedFile> files = co_await h.pick(fileKind);
    // Uploads run one after another, which keeps the items in the order picked. An empty address
    // marks a failed upload: that file is skipped and the rest go on. The result is true even if
    // nothing was added.
    for (const platform::PickedFile& file : files) {
        CloudUpload upload = cloudUploadOf(file);
        const QString url = co_await h.put(std::move(upload.stream), std::move(upload.objectName), file.size);
        if (!url.isEmpty()) appendItem(block, *kind, url);
    }
    co_return true;
}

} // namespace media_blocks
