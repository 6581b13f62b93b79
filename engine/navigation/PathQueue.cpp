/*
 * Feeds path requests to one sliced Detour query, a search at a time, within an iteration budget.
 * place() stores an owner's points in requests_ and its turn in order_; run() works on the front
 * turn, may leave it half searched for the next call, and collects results through finish(). While
 * searching_ is set the query holds the front turn's state, so whatever replaces or ends that
 * search must clear the flag.
 */
#include "engine/navigation/PathQueue.h"

namespace salvo {

std::unique_ptr<PathQueue> PathQueue::create(NavMesh& mesh, std::string& problem) {
    std::unique_ptr<PathQueue> queue(new PathQueue(mesh));
    queue->query_.reset(dtAllocNavMeshQuery());
    if (!queue->query_ || dtStatusFailed(queue->query_->init(&mesh.detour(), NavMesh::SearchNodes))) {
        problem = "Detour could not make a query for the path searches";
        return nullptr;
    }
    // Sized once, since run() hands this buffer to Detour with the same limit.
    queue->polygons_.resize(NavMesh::MaxPathPolygons);
    return queue;
}

PathQueue::~PathQueue() = default;

bool PathQueue::request(int owner, const NavPoint& from, const NavPoint& to) {
    return place(owner, from, to, false);
}

bool PathQueue::requestFirst(int owner, const NavPoint& from, const NavPoint& to) {
    return place(owner, from, to, true);
}

bool PathQueue::place(int owner, const NavPoint& from, const NavPoint& to, bool first) {
    // Detour asserts on bad arguments: nothing reaches the query that is not a point of the mesh.
    if (owner < 0 || !mesh_->isValid(from.polygon) || !mesh_->isValid(to.polygon) ||
        !isFinite(from.position) || !isFinite(to.position)) {
        return false;
    }
    if (static_cast<std::size_t>(owner) >= requests_.size()) {
        requests_.resize(static_cast<std::size_t>(owner) + 1);
    }
    Request& r = requests_[static_cast<std::size_t>(owner)];
    if (r.active && !first) {
        r.from = from;
        r.to = to;
        if (searching_ && order_.front().owner == owner) {
            searching_ = false;  // the front starts over with the new points
        }
        return true;
    }
    // cancel() leaves the owner's old turn in order_. The new ticket makes live() refuse that
    // turn, so run() drops it when it reaches the front instead of searching twice for one
    // request.
    cancel(owner);
    r = Request{true, nextTicket_++, from, to};
    ++waiting_;
    const Turn turn{owner, r.ticket};
    if (!first) {
        order_.push_back(turn);
    } else if (searching_) {
        // The front has to stay where it is while its search is under way, so this turn goes
        // second. Of several such calls, the latest runs first.
        order_.insert(order_.begin() + 1, turn);
    } else {
        order_.push_front(turn);
    }
    return true;
}

void PathQueue::cancel(int owner) {
    if (!waiting(owner)) {
        return;
    }
    requests_[static_cast<std::size_t>(owner)].active = false;
    --waiting_;
    if (searching_ && order_.front().owner == owner) {
        searching_ = false;
    }
}

bool PathQueue::waiting(int owner) const {
    return owner >= 0 && static_cast<std::size_t>(owner) < requests_.size() &&
           requests_[static_cast<std::size_t>(owner)].active;
}

bool PathQueue::live(const Turn& turn) const {
    const Request& r = requests_[static_cast<std::size_t>(turn.owner)];
    return r.active && r.ticket == turn.ticket;
}

void PathQueue::finish(const Turn& turn, std::optional<NavPath> path) {
    requests_[static_cast<std::size_t>(turn.owner)].active = false;
    --waiting_;
    order_.pop_front();
    searching_ = false;
    finished_.push_back({turn.owner, std::move(path)});
}

const std::vector<PathQueue::Finished>& PathQueue::run(int& budget) {
    finished_.clear();
    while (budget > 0 && !order_.empty()) {
        // A copy, because finish() pops the entry and still reads the owner afterwards.
        const Turn turn = order_.front();
        if (!live(turn)) {
            order_.pop_front();
            searching_ = false;
            continue;
        }
        const Request& r = requests_[static_cast<std::size_t>(turn.owner)];
        if (!searching_) {
            // With a budget of 1 the start uses it up, the update below gets 0 iterations, and a
            // search still in progress resumes in the next run.
            --budget;
            const float start[3] = {r.from.position.x, r.from.position.y, r.from.position.z};
            const float end[3] = {r.to.position.x, r.to.position.y, r.to.position.z};
            status_ = query_->initSlicedFindPath(r.from.polygon, r.to.polygon, start, end, &mesh_->filter());
            searching_ = true;
        }
        if (dtStatusInProgress(status_)) {
            int spent = 0;
            status_ = query_->updateSlicedFindPath(budget, &spent);
            budget -= spent;
        }
        if (dtStatusInProgress(status_)) {
            break;  // the budget is spent; the search goes on in the next run
        }
        int count = 0;
        // A search that failed skips finalizing. Detour's partial result does not carry the
        // failure bit, so a path stopping short of the goal still reaches pathThrough().
        if (dtStatusFailed(status_) ||
            dtStatusFailed(
                query_->finalizeSlicedFindPath(polygons_.data(), &count, NavMesh::MaxPathPolygons)) ||
            count <= 0) {
            finish(turn, std::nullopt);
            continue;
        }
        finish(turn, mesh_->pathThrough({polygons_.data(), static_cast<std::size_t>(count)}, r.to));
    }
    return finished_;
}

}  // namespace salvo
