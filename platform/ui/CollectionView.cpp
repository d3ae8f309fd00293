#include "platform/ui/CollectionView.h"

#include "platform/foundation/Log.h"

namespace ui {
namespace {

bool overlaps(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

}  // namespace

CollectionViewCell::CollectionViewCell(const Rect& frame)
    : View(frame), contentView_(std::make_shared<View>(Rect(Point{}, frame.size))) {
    addSubview(contentView_);
}

void CollectionViewCell::boundsDidChange(bool resized) {
    View::boundsDidChange(resized);
    if (resized && contentView_) contentView_->setFrame(Rect(Point{}, bounds().size));
}

CollectionView::CollectionView(const Rect& frame, FlowLayout layout) : ScrollView(frame), layout_(layout) {}

void CollectionView::setCollectionViewLayout(FlowLayout layout) {
    layout_ = layout;
    setNeedsLayout();
}

void CollectionView::registerCell(std::string reuseIdentifier, CellFactory factory) {
    factories_[std::move(reuseIdentifier)] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                        const IndexPath& path) {
    Rect frame = frameForItem(path);
    auto& pool = pools_[reuseIdentifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->setFrame(frame);
        cell->prepareForReuse();
        return cell;
    }
    auto factory = factories_.find(reuseIdentifier);
    if (factory == factories_.end()) {
        fnd::log("no cell registered as " + reuseIdentifier);
        return nullptr;
    }
    auto cell = factory->second(frame);
    if (cell) cell->reuseIdentifier_ = reuseIdentifier;
    return cell;
}

void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    pools_[cell->reuseIdentifier_].push_back(cell);
}

void CollectionView::reloadData() {
    for (auto& [item, cell] : visible_) recycle(cell);
    visible_.clear();
    count_.reset();
    setNeedsLayout();
}

void CollectionView::loadCountIfNeeded() {
    if (count_) return;
    int n = dataSource_ ? dataSource_->numberOfItemsInSection(*this, 0) : 0;
    count_ = std::max(0, n);
    frames_.clear();
}

int CollectionView::numberOfItemsInSection(int section) {
    if (section != 0) return 0;
    loadCountIfNeeded();
    return *count_;
}

Rect CollectionView::frameForItem(const IndexPath& path) {
    loadCountIfNeeded();
    double width = bounds().width() - contentInset().left - contentInset().right;
    if (frames_.size() != static_cast<std::size_t>(*count_)) frames_ = layout_.itemFrames(*count_, width);
    if (path.section != 0 || path.item < 0 || path.item >= *count_) return Rect();
    return frames_[path.item];
}

void CollectionView::layoutSubviews() {
    loadCountIfNeeded();
    double width = bounds().width() - contentInset().left - contentInset().right;
    frames_ = layout_.itemFrames(*count_, width);
    setContentSize(layout_.contentSize(*count_, width));
    const Rect shown = bounds();

    for (auto it = visible_.begin(); it != visible_.end();) {
        if (it->first >= *count_ || !overlaps(frames_[it->first], shown)) {
            recycle(it->second);
            it = visible_.erase(it);
        } else {
            it->second->setFrame(frames_[it->first]);
            ++it;
        }
    }
    if (!dataSource_) return;
    for (int item = 0; item < *count_; ++item) {
        if (visible_.count(item) || !overlaps(frames_[item], shown)) continue;
        auto cell = dataSource_->cellForItemAtIndexPath(*this, {0, item});
        if (!cell) continue;
        cell->setFrame(frames_[item]);
        if (cell->superview() != this) addSubview(cell);
        visible_[item] = cell;
    }
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& path) const {
    if (path.section != 0) return nullptr;
    auto it = visible_.find(path.item);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    for (auto& [item, cell] : visible_) paths.push_back({0, item});
    return paths;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
    int n = numberOfItemsInSection(0);
    for (int item = 0; item < n; ++item)
        if (frameForItem({0, item}).contains(point)) return IndexPath{0, item};
    return std::nullopt;
}

void CollectionView::didTap(Point point) {
    if (auto path = indexPathForItemAtPoint(point); path && delegate_)
        delegate_->didSelectItemAtIndexPath(*this, *path);
}

}  // namespace ui
