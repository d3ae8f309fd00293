#pragma once
// A collection view: one section of items laid out by a vertical flow
// layout, shown by reusable cells that a data source fills, scrolled by
// dragging; a tap on an item tells the delegate. Only the cells of visible
// items exist; a cell scrolled away waits in its reuse pool and is prepared
// for reuse when it is handed out again.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/FlowLayout.h"
#include "platform/ui/ScrollView.h"

namespace ui {

struct IndexPath {
    int section = 0;
    int item = 0;
    auto operator<=>(const IndexPath&) const = default;
};

class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(const Rect& frame = Rect());

    // Where a cell's content goes; it always fills the cell.
    View& contentView() const { return *contentView_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Called when the cell is handed out again, before the data source fills it.
    virtual void prepareForReuse() {}

protected:
    void boundsDidChange(bool resized) override;

private:
    friend class CollectionView;
    std::shared_ptr<View> contentView_;
    std::string reuseIdentifier_;
};

class CollectionView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfItemsInSection(CollectionView& view, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& path) = 0;
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
};

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const Rect& frame)>;

    explicit CollectionView(const Rect& frame = Rect(), FlowLayout layout = FlowLayout());

    const FlowLayout& collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(FlowLayout layout);
    // Not owned: they must outlive the collection view or be cleared.
    void setDataSource(CollectionViewDataSource* source) {
        dataSource_ = source;
        reloadData();
    }
    void setDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }

    void registerCell(std::string reuseIdentifier, CellFactory factory);
    template <class Cell>
    void registerClass(std::string reuseIdentifier) {
        registerCell(std::move(reuseIdentifier), [](const Rect& frame) { return std::make_shared<Cell>(frame); });
    }
    // A pooled cell (prepared for reuse) or a new one; none for an unregistered identifier.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath& path);

    // Asks the data source again at the next layout.
    void reloadData();
    int numberOfItemsInSection(int section = 0);
    // The cell showing an item, if it is visible.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& path) const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    // In content coordinates.
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    Rect frameForItem(const IndexPath& path);

    void layoutSubviews() override;

protected:
    void didTap(Point point) override;

private:
    void loadCountIfNeeded();
    void recycle(const std::shared_ptr<CollectionViewCell>& cell);

    FlowLayout layout_;
    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pools_;
    std::map<int, std::shared_ptr<CollectionViewCell>> visible_;
    std::optional<int> count_;
    std::vector<Rect> frames_;
};

}  // namespace ui
