/*
 * Simulates an ad network on the desktop, with banner, interstitial and rewarded ads drawn on a
 * canvas of its own. A load draws its outcome on the main thread and becomes a job sorted by due
 * time; a worker thread produces the creative, and the next Dispatch on the main thread turns the
 * result into an event. Callbacks the SDK raises run inside Dispatch, so game code is not called
 * from the worker. Core holds the shared state, and its mutex covers just the fields both threads
 * touch. Ad objects keep weak pointers to Core and do nothing once it is gone.
 */
#include "platform/services/simulated_ads.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/engine_module.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/services.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

namespace platform {

std::string_view AdFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
    }
    // Reached only for a value outside the enumerators; the switch has no default case, so a
    // compiler can warn when a new format is not handled.
    return "?";
}

namespace {

// A frame's clock and a due time computed from it in double precision may
// differ by float rounding; well under a frame (s).
constexpr double kClockSlack = 1e-4;
constexpr int kCanvasSortingOrder = 30000;          // above every game canvas
constexpr glm::vec2 kCanvasReference{360.f, 640.f};  // dp of a baseline portrait phone
constexpr float kCloseButtonSize = 44.f;             // dp, a thumb-sized target

// Drives the SDK from the engine's frame: the main-thread hand-off.
class AdsDispatchModule final : public EngineModule {
public:
    explicit AdsDispatchModule(Engine& e) : engine_(e) {}
    // The module goes with its engine, so this is where Core lets go of objects and clock readings
    // that belong to that engine. Core ignores the call when it is bound to a different engine.
    ~AdsDispatchModule() override { Services::ads().DetachEngine(engine_); }
    void DispatchMainThread() override { Services::ads().DispatchMainThread(engine_); }

private:
    Engine& engine_;
};

// A load on its way to the worker. `filled` is decided on the main thread before the job is
// queued, so thread timing cannot change which loads succeed.
struct LoadJob {
    uint64_t seq;
    double due;
    AdFormat format;
    bool filled;
};
// A finished job on its way back. It keeps the job's seq, which finds the callback in onDone, and
// its due time, which places the event in order.
struct LoadDone {
    uint64_t seq;
    double due;
    std::string creative;
};
// An event waiting for a hand-off.
struct Pending {
    double due;
    uint64_t seq;
    std::function<void()> raise;
};

}  // namespace

// State shared by the SDK object and the ad objects. Main-thread members need no lock; jobs, done,
// clock, stop, busy, completed and workerId are accessed under m.
struct SimulatedAdsSdk::Core : std::enable_shared_from_this<SimulatedAdsSdk::Core> {
    explicit Core(SimulatedAdsOptions opts) : o(std::move(opts)), rng(o.seed) {
        // Started in the constructor body, when all members are initialised, because Run uses the
        // mutex, condition variables and queue at once.
        worker = std::thread([this] { Run(); });
    }
    ~Core() {
        {
            // stop is set under m so that the worker cannot miss it between testing its wait
            // condition and going to sleep. Jobs still queued are abandoned, and the join must
            // finish before the members Run uses are destroyed.
            std::lock_guard<std::mutex> lk(m);
            stop = true;
        }
        cv.notify_all();
        worker.join();
    }

    // ---- worker thread ----
    void Run() {
        std::unique_lock<std::mutex> lk(m);
        workerId = std::this_thread::get_id();
        for (;;) {
            // Due times are compared with the engine time Dispatch last stored, not with real
            // time. A load requested at 10.0 s with a latency of 0.5 s stays queued while clock is
            // 10.49 and is taken once clock reaches 10.5.
            cv.wait(lk, [&] { return stop || (!jobs.empty() && jobs.front().due <= clock + kClockSlack); });
            if (stop) return;
            const LoadJob job = jobs.front();
            jobs.pop_front();
            // Set before the lock is released. Otherwise Dispatch could see an empty queue while
            // this job is being fetched, stop waiting and deliver the result a hand-off late.
            busy = true;
            lk.unlock();
            std::string creative = Fetch(job);
            lk.lock();
            done.push_back({job.seq, job.due, std::move(creative)});
            ++completed;
            busy = false;
            idle.notify_all();
        }
    }
    // What the network would send back: the creative's headline.
    static std::string Fetch(const LoadJob& job) {
        if (!job.filled) return {};
        static constexpr const char* kHeadlines[] = {"Nice job! Here is a test ad.", "This is a test ad.",
                                                     "Test ad: no real offer here.", "Your test ad is ready."};
        // The headline follows from the sequence number alone: seq 5 gives index 1, "This is a
        // test ad."
        return kHeadlines[job.seq % 4];
    }

    // ---- main thread ----
    double Now() const { return engine ? static_cast<double>(engine->time().unscaledTime) : 0.0; }
    // Loads and directly queued events share this counter, so it can order two events with the
    // same due time.
    uint64_t NextSeq() { return nextSeq++; }
    // Uniform in [0, 1) from the seeded generator (mt19937's output is fixed
    // by the standard, so the same seed draws the same outcomes everywhere).
    double Draw() { return static_cast<double>(rng()) / 4294967296.0; }

    // Ties Core to the running engine, dropping everything of a previous one first. With no
    // current engine the old binding stays. GetModule is called for its effect: the module is what
    // drives Dispatch and reports the engine's end.
    void Bind() {
        Engine* current = Engine::Current();
        if (!current || current == engine) return;
        if (engine) Detach(*engine);
        engine = current;
        engine->GetModule<AdsDispatchModule>();
    }
    // Forgets an engine. Loads and events still waiting are discarded without their callbacks
    // being called. The engine pointer is cleared last because removing banner strips and the
    // canvas still needs it.
    void Detach(Engine& e) {
        if (&e != engine) return;
        // Everything of that engine's clock and objects goes with it.
        {
            std::lock_guard<std::mutex> lk(m);
            jobs.clear();
            done.clear();
            // The next engine has a clock of its own. With 300 s left here, a new job due at 0.5 s
            // would count as due at once.
            clock = 0.0;
        }
        onDone.clear();
        events.clear();
        // The time scale is given back only if it is still the 0 the ad set; a value the game has
        // chosen in the meantime is kept.
        if (open && e.time().timeScale == 0.f) e.time().timeScale = open->savedTimeScale;
        open.reset();
        // May release the last handle of a banner. Its destructor then calls RemoveStrip, which
        // needs `engine` to be set still.
        liveBanners.clear();
        if (canvas) e.Destroy(*canvas);
        canvas.Reset();
        panel.Reset();
        countdownText.Reset();
        rewardLine.Reset();
        closeButton.Reset();
        headlineText.Reset();
        engine = nullptr;
    }

    // Queues a load of `format`; `complete` runs at the hand-off where it
    // falls due, with the outcome drawn now.
    void Load(AdFormat format, std::function<void(bool filled, const std::string& creative)> complete) {
        // Binding comes first: it may switch engines, and the due time below must be read from the
        // new engine's clock.
        Bind();
        ++st[static_cast<int>(format)].requested;
        // Draw stays below 1, so a fill of 1 succeeds for every load and a fill of 0 for none. One
        // number is drawn per load, in the order of the requests.
        const bool filled = Draw() < o.fill;
        Enqueue(format, Now() + o.latency, filled, std::move(complete));
    }
    void Enqueue(AdFormat format, double due, bool filled, std::function<void(bool, const std::string&)> complete) {
        const uint64_t seq = NextSeq();
        // Stays on the main thread, keyed by seq; the worker never sees the callback.
        onDone[seq] = [complete = std::move(complete), filled](const std::string& creative) { complete(filled, creative); };
        {
            std::lock_guard<std::mutex> lk(m);
            LoadJob job{seq, due, format, filled};
            // The worker looks only at the front, so the queue must stay sorted by due time.
            // upper_bound puts a job behind those with an equal time: with 1.0, 2.0, 2.0 queued, a
            // new 2.0 goes last and a new 1.5 goes second.
            auto at = std::upper_bound(jobs.begin(), jobs.end(), due, [](double d, const LoadJob& j) { return d < j.due; });
            jobs.insert(at, job);
        }
        cv.notify_all();
    }
    // An event raised at the next hand-off.
    void Queue(std::function<void()> raise) { events.push_back({Now(), NextSeq(), std::move(raise)}); }

    // One hand-off: moves the worker's clock on, waits for the loads now due, updates the open ad,
    // then raises the waiting events in order.
    void Dispatch(Engine& e) {
        if (&e != engine) return;
        const double now = Now();
        std::vector<LoadDone> finished;
        {
            std::unique_lock<std::mutex> lk(m);
            clock = now;
            // The worker is woken only when a load falls due: a wake-up on
            // every frame was a system call and two thread switches a frame.
            if (!jobs.empty() && jobs.front().due <= clock + kClockSlack) cv.notify_all();
            // Waits until the worker has finished the jobs that are due, so a load is delivered at
            // the first hand-off at or after its due time, however the threads are scheduled. Jobs
            // due later do not hold the frame up.
            idle.wait(lk, [&] { return !busy && (jobs.empty() || jobs.front().due > clock + kClockSlack); });
            finished.swap(done);
        }
        for (LoadDone& d : finished) {
            auto it = onDone.find(d.seq);
            // Detach may have cleared the callbacks while the worker was still on a job; that late
            // result finds no entry and is dropped.
            if (it == onDone.end()) continue;
            // The event takes the load's due time, not the current time, so it sorts ahead of
            // events queued after that moment.
            events.push_back({d.due, d.seq, [fn = std::move(it->second), creative = std::move(d.creative)] { fn(creative); }});
            onDone.erase(it);
        }
        // Runs before the swap below, so a reward or an automatic close queued here is raised in
        // this same hand-off.
        UpdateOpenAd(now);
        // Events queued while these run wait for the next hand-off.
        std::vector<Pending> due;
        // The callbacks run from a local list. They may show or load ads, which appends to
        // `events`, without disturbing this loop.
        due.swap(events);
        // A load due at 10.00 comes before an event queued at 10.02 even if its seq is higher;
        // with equal times the lower seq goes first.
        std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        for (Pending& p : due) p.raise();
    }

    // ---- the SDK's canvas ----
    static ui::RectTransform& Rect(GameObject& go, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                                   glm::vec2 position, glm::vec2 size) {
        auto* r = go.AddComponent<ui::RectTransform>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->pivot = pivot;
        r->anchoredPosition = position;
        r->sizeDelta = size;
        return *r;
    }
    static GameObject& Child(Engine& e, GameObject& parent, const char* name) {
        GameObject& go = e.CreateGameObject(name);
        go.transform().SetParent(&parent.transform(), false);
        return go;
    }
    static ui::Text& Label(GameObject& go, std::string text, float size, glm::vec4 colour) {
        auto* t = go.AddComponent<ui::Text>();
        t->text = std::move(text);
        t->fontSize = size;
        t->color = colour;
        return *t;
    }

    // Builds the canvas and the hidden full-screen panel the first time they are needed. Detach
    // resets the references, so a later engine gets its own set.
    void EnsureCanvas() {
        if (!engine || canvas) return;
        Engine& e = *engine;
        GameObject& root = e.CreateGameObject("Ads SDK");
        auto* c = root.AddComponent<ui::Canvas>();
        c->referenceResolution = kCanvasReference;
        c->matchWidthOrHeight = 0.f;
        c->sortingOrder = kCanvasSortingOrder;
        e.DontDestroyOnLoad(root);
        canvas = &root;

        GameObject& p = Child(e, root, "AdFullScreen");
        Rect(p, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
        auto* bg = p.AddComponent<ui::Image>();
        bg->color = {0.07f, 0.08f, 0.11f, 1.f};
        bg->raycastTarget = true;  // the game beneath sees no press
        panel = &p;

        GameObject& tag = Child(e, p, "AdTestLabel");
        Rect(tag, {0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, -16.f}, {0.f, 28.f});
        Label(tag, "TEST AD", 20.f, {1.f, 0.82f, 0.25f, 1.f});

        GameObject& card = Child(e, p, "AdCard");
        Rect(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 40.f}, {300.f, 220.f});
        card.AddComponent<ui::Image>()->color = {0.18f, 0.22f, 0.32f, 1.f};
        GameObject& head = Child(e, card, "AdHeadline");
        Rect(head, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {-24.f, -24.f});
        Label(head, "", 22.f, {1.f, 1.f, 1.f, 1.f});
        headlineText = &head;

        GameObject& count = Child(e, p, "AdCountdown");
        Rect(count, {0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}, {0.f, 120.f}, {0.f, 40.f});
        Label(count, "", 24.f, {0.85f, 0.88f, 0.95f, 1.f});
        countdownText = &count;

        GameObject& reward = Child(e, p, "AdReward");
        Rect(reward, {0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}, {0.f, 170.f}, {0.f, 40.f});
        Label(reward, "", 26.f, {0.45f, 0.95f, 0.5f, 1.f});
        reward.SetActive(false);
        rewardLine = &reward;

        GameObject& close = Child(e, p, "AdCloseButton");
        Rect(close, {1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-12.f, -12.f}, {kCloseButtonSize, kCloseButtonSize});
        close.AddComponent<ui::Image>()->color = {0.95f, 0.95f, 0.97f, 1.f};
        auto* b = close.AddComponent<ui::Button>();
        // The engine holds the button, and the button holds this listener. A weak pointer keeps
        // the listener from prolonging Core's life and makes a press after Core is gone do
        // nothing.
        std::weak_ptr<Core> self = weak_from_this();
        b->onClick.AddListener([self] {
            if (auto c = self.lock()) c->PressClose();
        });
        GameObject& x = Child(e, close, "AdCloseLabel");
        Label(x, "X", 26.f, {0.1f, 0.1f, 0.12f, 1.f});
        closeButton = &close;

        // The panel is built once and stays inactive until OpenFullScreen; Close hides it again
        // instead of destroying it.
        p.SetActive(false);
    }

    // A banner strip of `size` dp at `position`; returns its object.
    GameObject* MakeBannerStrip(AdSize size, AdPosition position, const std::string& creative) {
        EnsureCanvas();
        // Without an engine there is no canvas; the null result tells the caller not to count the
        // banner as shown.
        if (!canvas) return nullptr;
        // Bottom centre is the fallback for positions other than Top and Center. The same point
        // serves as both anchors and as the pivot, which puts the strip flush against that edge.
        glm::vec2 anchor{0.5f, 0.f};
        if (position == AdPosition::Top) anchor = {0.5f, 1.f};
        else if (position == AdPosition::Center) anchor = {0.5f, 0.5f};
        GameObject& strip = Child(*engine, *canvas, "AdBanner");
        Rect(strip, anchor, anchor, anchor, {0.f, 0.f}, {static_cast<float>(size.width), static_cast<float>(size.height)});
        auto* img = strip.AddComponent<ui::Image>();
        img->color = {0.93f, 0.94f, 0.96f, 1.f};
        img->raycastTarget = true;  // a press on the banner is the banner's
        GameObject& mark = Child(*engine, strip, "AdBannerMark");
        Rect(mark, {0.f, 0.f}, {0.f, 1.f}, {0.f, 0.5f}, {4.f, 0.f}, {64.f, -10.f});
        mark.AddComponent<ui::Image>()->color = {1.f, 0.78f, 0.2f, 1.f};
        GameObject& markText = Child(*engine, mark, "AdBannerMarkText");
        Label(markText, "Test Ad", 13.f, {0.12f, 0.1f, 0.05f, 1.f});
        GameObject& text = Child(*engine, strip, "AdBannerText");
        Rect(text, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {36.f, 0.f}, {-80.f, 0.f});
        Label(text, creative, 14.f, {0.15f, 0.17f, 0.22f, 1.f});
        return &strip;
    }
    // Also resets the caller's reference, so a second call finds nothing to destroy.
    void RemoveStrip(Ref<GameObject>& strip) {
        if (engine && strip) engine->Destroy(*strip);
        strip.Reset();
    }

    // ---- full-screen ads ----
    struct Open {
        AdFormat format;
        const void* target;  // the ad object, for Destroy
        double openedAt;
        float savedTimeScale;
        bool countdownOver = false;
        std::function<void()> grantReward;  // rewarded only
        std::function<void()> raiseClosed;
    };

    // False when nothing can open (another ad is up, or no engine runs).
    bool OpenFullScreen(AdFormat format, const void* target, const std::string& creative,
                        std::function<void()> raiseOpening, std::function<void()> grantReward,
                        std::function<void()> raiseClosed) {
        Bind();
        if (open || !engine) return false;
        EnsureCanvas();
        Time& t = engine->time();
        // The time scale must be saved before the next line sets it to 0, or closing the ad would
        // leave the game paused.
        open = Open{format, target, Now(), t.timeScale, false, std::move(grantReward), std::move(raiseClosed)};
        t.timeScale = 0.f;  // the game pauses while the ad covers it
        ++st[static_cast<int>(format)].shown;
        if (headlineText) headlineText->GetComponent<ui::Text>()->text = creative;
        if (rewardLine) {
            rewardLine->GetComponent<ui::Text>()->text =
                fmt::format("Reward: {} {}", o.rewardAmount, o.rewardType);
            rewardLine->SetActive(false);
        }
        if (closeButton) closeButton->SetActive(o.autoClose);
        if (panel) panel->SetActive(true);
        // Fills in the text now, so the panel does not show the previous ad's last line until the
        // next hand-off.
        UpdateCountdown(0.0);
        // The opening event is queued, not raised, so game code does not run inside its own Show
        // call.
        Queue(std::move(raiseOpening));
        return true;
    }
    void UpdateCountdown(double elapsed) {
        if (!countdownText || !open) return;
        const double left = std::max(0.0, o.show - elapsed);
        auto* text = countdownText->GetComponent<ui::Text>();
        if (open->countdownOver) text->text = open->format == AdFormat::Rewarded ? "Reward granted" : "You can close the ad";
        else text->text = fmt::format("{} {}", open->format == AdFormat::Rewarded ? "Reward in" : "Closes in",
                                      fmt::format("{:.0f} s", std::ceil(left)));
    }
    void UpdateOpenAd(double now) {
        if (!open) return;
        const double elapsed = now - open->openedAt;
        // countdownOver lets this branch run once per ad, so a reward is granted at most once. The
        // slack accepts a frame that falls just short through rounding: 4.99995 s counts as 5 s.
        if (!open->countdownOver && elapsed + kClockSlack >= o.show) {
            open->countdownOver = true;
            if (open->grantReward) {
                ++st[static_cast<int>(AdFormat::Rewarded)].rewards;
                // Queued before Close can queue the closed event. Both get the same time, and the
                // lower seq makes the reward arrive first.
                Queue(open->grantReward);
                if (rewardLine) rewardLine->SetActive(true);
            }
            if (o.autoClose) {
                Close();
                // Close has reset `open`; going on would switch the close button on in a panel
                // that is already down.
                return;
            }
            if (closeButton) closeButton->SetActive(true);
        }
        UpdateCountdown(elapsed);
    }
    // Takes the panel down; `raise` false when the ad object went away.
    void Close(bool raise = true) {
        if (!open) return;
        Open was = std::move(*open);
        open.reset();
        if (panel) panel->SetActive(false);
        if (engine && engine->time().timeScale == 0.f) engine->time().timeScale = was.savedTimeScale;
        ++st[static_cast<int>(was.format)].closed;
        if (raise && was.raiseClosed) Queue(std::move(was.raiseClosed));
    }
    // Shared by the on-screen button and the SDK's own PressClose. Returns false when no ad is up
    // or the close button is inactive.
    bool PressClose() {
        if (!open || !closeButton || !closeButton->activeSelf()) return false;
        Close();
        return true;
    }

    // Must stay declared ahead of rng: members are initialised in declaration order, and rng takes
    // its seed from here.
    SimulatedAdsOptions o;
    std::mt19937 rng;
    uint64_t nextSeq = 1;
    // Indexed by the AdFormat value and changed on the main thread without a lock.
    AdFormatStats st[kAdFormatCount];

    // Shared with the worker, under m.
    std::mutex m;
    // The worker sleeps on cv until a job is due or stop is set; Dispatch sleeps on idle until the
    // due jobs are finished.
    std::condition_variable cv, idle;
    std::deque<LoadJob> jobs;  // by due time
    std::vector<LoadDone> done;
    double clock = 0.0;
    bool stop = false, busy = false;
    int completed = 0;
    std::thread::id workerId;
    std::thread worker;

    // Main thread only.
    std::unordered_map<uint64_t, std::function<void(const std::string&)>> onDone;
    std::vector<Pending> events;
    Engine* engine = nullptr;
    // Banner views stay until destroyed, also when the game drops its handle
    // (a view on the screen belongs to the SDK).
    std::vector<std::shared_ptr<BannerView>> liveBanners;
    Ref<GameObject> canvas, panel, countdownText, rewardLine, closeButton, headlineText;
    std::optional<Open> open;
};

// ---------------------------------------------------------------- ad objects

namespace {

using Core = SimulatedAdsSdk::Core;

// A banner has a strip on the canvas only after a successful load and while it is neither hidden
// nor destroyed. PutUp and TakeDown keep the strip in step with the shown and closed counts.
class SimBanner final : public BannerView, public std::enable_shared_from_this<SimBanner> {
public:
    SimBanner(std::weak_ptr<Core> core, const std::string& id, AdSize size, AdPosition pos)
        : BannerView(id, size, pos), core_(std::move(core)) {}
    ~SimBanner() override { TakeDown(); }

    void LoadAd(const AdRequest&) override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        // Numbers the request so that just the latest one reports. After two quick calls loads_ is
        // 2, and the first result, carrying 1, is ignored without an event or a loaded or failed
        // count.
        const uint64_t mine = ++loads_;
        // Needs the banner to be owned by a shared_ptr, as CreateBannerView arranges. Being weak,
        // it does not keep a dropped banner alive until the load finishes.
        std::weak_ptr<SimBanner> self = shared_from_this();
        core->Load(AdFormat::Banner, [self, mine](bool filled, const std::string& creative) {
            auto b = self.lock();
            if (!b || b->destroyed_ || b->loads_ != mine) return;
            auto c = b->core_.lock();
            if (!c) return;
            if (!filled) {
                ++c->st[static_cast<int>(AdFormat::Banner)].failed;
                b->OnBannerAdLoadFailed.Raise(AdError{"No fill."});
                return;
            }
            ++c->st[static_cast<int>(AdFormat::Banner)].loaded;
            b->loaded_ = true;
            b->creative_ = creative;
            // A banner hidden while loading stays down but is marked loaded, so a later Show can
            // put it up without another load.
            if (!b->hidden_) b->PutUp(*c);
            b->OnBannerAdLoaded.Raise();
        });
    }
    void Hide() override {
        hidden_ = true;
        TakeDown();
    }
    void Show() override {
        hidden_ = false;
        auto core = core_.lock();
        if (core && loaded_ && !destroyed_) PutUp(*core);
    }
    void Destroy() override {
        if (destroyed_) return;
        destroyed_ = true;
        TakeDown();
        if (auto c = core_.lock()) {
            // Erasing the list's handle could otherwise delete this banner in the middle of the
            // call. `keep` is released at the end of the block, before `c`, so the destructor
            // still finds Core.
            auto keep = shared_from_this();  // the list may hold the last handle
            std::erase(c->liveBanners, keep);
        }
    }

private:
    void PutUp(Core& c) {
        if (strip_) return;
        strip_ = c.MakeBannerStrip(size(), position(), creative_);
        // Counted only when a strip was really made, which keeps shown minus closed equal to the
        // strips that are up.
        if (strip_) ++c.st[static_cast<int>(AdFormat::Banner)].shown;
    }
    void TakeDown() {
        if (!strip_) return;
        if (auto c = core_.lock()) {
            ++c->st[static_cast<int>(AdFormat::Banner)].closed;
            c->RemoveStrip(strip_);
        }
        // Needed when Core is already gone and RemoveStrip could not be called.
        strip_.Reset();
    }

    std::weak_ptr<Core> core_;
    Ref<GameObject> strip_;
    std::string creative_;
    uint64_t loads_ = 0;
    bool loaded_ = false, hidden_ = false, destroyed_ = false;
};

// What interstitial and rewarded objects share: loading and the loaded flag.
template <class Base, class Self>
class SimFullScreen : public Base, public std::enable_shared_from_this<Self> {
public:
    SimFullScreen(std::weak_ptr<Core> core, const std::string& id, AdFormat format)
        : Base(id), core_(std::move(core)), format_(format) {}
    ~SimFullScreen() override {
        // An ad object that goes while it is up takes its panel with it.
        if (auto c = core_.lock(); c && c->open && c->open->target == this) c->Close(false);
    }

    void LoadAd(const AdRequest&) override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        // A new request gives up the ad loaded before, so IsLoaded is false until this load
        // succeeds.
        loaded_ = false;
        const uint64_t mine = ++loads_;
        std::weak_ptr<Self> self = this->shared_from_this();
        const AdFormat format = format_;
        core->Load(format, [self, mine, format](bool filled, const std::string& creative) {
            auto ad = self.lock();
            if (!ad || ad->destroyed_ || ad->loads_ != mine) return;
            auto c = ad->core_.lock();
            if (!c) return;
            if (!filled) {
                ++c->st[static_cast<int>(format)].failed;
                ad->OnAdFailedToLoad.Raise(AdError{"No fill."});
                return;
            }
            ++c->st[static_cast<int>(format)].loaded;
            ad->loaded_ = true;
            ad->creative_ = creative;
            ad->OnAdLoaded.Raise();
        });
    }
    bool IsLoaded() const override { return loaded_ && !destroyed_; }
    // Takes the panel down without a closed event. Events already queued for this ad are dropped
    // as well, since Later checks destroyed_ when they come up.
    void Destroy() override {
        destroyed_ = true;
        loaded_ = false;
        if (auto c = core_.lock(); c && c->open && c->open->target == this) c->Close(false);
    }

protected:
    // Raises `member` of this ad at the hand-off, if the ad is still there.
    template <class Event, class... Args>
    std::function<void()> Later(Event Base::*member, Args... args) {
        // The event's arguments are copied into the closure and the ad is held weakly, so a queued
        // event neither keeps the ad alive nor touches one that has gone.
        std::weak_ptr<Self> self = this->shared_from_this();
        return [self, member, args...] {
            if (auto ad = self.lock(); ad && !ad->destroyed_) ((*ad).*member).Raise(args...);
        };
    }
    bool Open(std::function<void()> grantReward) {
        auto core = core_.lock();
        if (!core || !IsLoaded()) return false;
        const bool opened = core->OpenFullScreen(format_, this, creative_, Later(&Base::OnAdOpening),
                                                 std::move(grantReward), Later(&Base::OnAdClosed));
        // Cleared only on success: an ad refused because another one is up stays loaded and can be
        // shown later.
        if (opened) loaded_ = false;  // a shown ad is used up
        return opened;
    }
    std::shared_ptr<Core> core() const { return core_.lock(); }

    std::weak_ptr<Core> core_;
    AdFormat format_;
    std::string creative_;
    uint64_t loads_ = 0;
    bool loaded_ = false, destroyed_ = false;
};

class SimInterstitial final : public SimFullScreen<InterstitialAd, SimInterstitial> {
public:
    SimInterstitial(std::weak_ptr<Core> core, const std::string& id)
        : SimFullScreen(std::move(core), id, AdFormat::Interstitial) {}
    // Misuse is reported in the log and the call has no other effect; a rewarded ad raises
    // OnAdFailedToShow instead.
    void Show() override {
        if (destroyed_) return;
        if (!IsLoaded()) {
            log::Warning("ads: interstitial " + adUnitId() + ": Show without a loaded ad; ignored");
            return;
        }
        if (!Open(nullptr)) log::Warning("ads: interstitial " + adUnitId() + ": another ad is being shown");
    }
};

class SimRewarded final : public SimFullScreen<RewardedAd, SimRewarded> {
public:
    SimRewarded(std::weak_ptr<Core> core, const std::string& id)
        : SimFullScreen(std::move(core), id, AdFormat::Rewarded) {}
    void Show() override {
        auto c = core();
        if (destroyed_ || !c) return;
        if (!IsLoaded()) {
            // The failure comes as an event at a hand-off, not from inside Show, in the same way
            // as the results of a load.
            c->Queue(Later(&RewardedAd::OnAdFailedToShow, AdError{"The ad is not ready to be shown."}));
            return;
        }
        const Reward reward{c->o.rewardType, c->o.rewardAmount};
        if (!Open(Later(&RewardedAd::OnUserEarnedReward, reward)))
            c->Queue(Later(&RewardedAd::OnAdFailedToShow, AdError{"Another ad is being shown."}));
    }
};

}  // namespace

// ---------------------------------------------------------------- SDK

SimulatedAdsSdk::SimulatedAdsSdk(SimulatedAdsOptions options) : core_(std::make_shared<Core>(std::move(options))) {}

SimulatedAdsSdk::~SimulatedAdsSdk() {
    // Gives the engine back its time scale and removes the canvas while Core still exists. Ad
    // objects the game keeps afterwards find their weak pointer empty.
    if (core_->engine) core_->Detach(*core_->engine);
}

void SimulatedAdsSdk::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    if (!onComplete) return;
    // Starting takes no network time here; the callback still comes through
    // the worker and the hand-off like every other result.
    core_->Bind();
    // Goes straight to Enqueue, so it is not counted as a request and draws no random number; the
    // outcomes of later loads stay the same with or without it. The Banner format is just a filler
    // here. Being due now, the callback runs at the next hand-off.
    core_->Enqueue(AdFormat::Banner, core_->Now(), true, [onComplete = std::move(onComplete)](bool, const std::string&) {
        InitializationStatus s;
        s.adapters.push_back({"SimulatedNetwork", {AdapterState::Ready, "simulated ad network", 0}});
        s.adapters.push_back({"SimulatedMediation", {AdapterState::NotReady, "mediation adapter not started", 0}});
        onComplete(s);
    });
}

std::shared_ptr<BannerView> SimulatedAdsSdk::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                              AdPosition position) {
    core_->Bind();
    auto view = std::make_shared<SimBanner>(core_, adUnitId, size, position);
    // This handle keeps the banner alive until its Destroy or until Detach empties the list.
    core_->liveBanners.push_back(view);
    return view;
}

std::shared_ptr<InterstitialAd> SimulatedAdsSdk::CreateInterstitialAd(const std::string& adUnitId) {
    core_->Bind();
    return std::make_shared<SimInterstitial>(core_, adUnitId);
}

std::shared_ptr<RewardedAd> SimulatedAdsSdk::CreateRewardedAd(const std::string& adUnitId) {
    core_->Bind();
    return std::make_shared<SimRewarded>(core_, adUnitId);
}

bool SimulatedAdsSdk::fullScreenOpen() const { return core_->open.has_value(); }

AdFormatStats SimulatedAdsSdk::stats(AdFormat f) const { return core_->st[static_cast<int>(f)]; }

void SimulatedAdsSdk::DispatchMainThread(Engine& engine) { core_->Dispatch(engine); }

void SimulatedAdsSdk::DetachEngine(Engine& engine) { core_->Detach(engine); }

bool SimulatedAdsSdk::PressClose() { return core_->PressClose(); }

int SimulatedAdsSdk::bannersOnScreen() const {
    const AdFormatStats& b = core_->st[static_cast<int>(AdFormat::Banner)];
    // Each strip adds one to shown when it goes up and one to closed when it comes down: put up
    // three times and taken down twice leaves 1.
    return b.shown - b.closed;
}

const SimulatedAdsOptions& SimulatedAdsSdk::options() const { return core_->o; }

std::thread::id SimulatedAdsSdk::workerThread() const {
    // The worker writes the id when it starts, hence the lock. Until then the result is a default
    // id that stands for no thread.
    std::lock_guard<std::mutex> lk(core_->m);
    return core_->workerId;
}

int SimulatedAdsSdk::completedOnWorker() const {
    std::lock_guard<std::mutex> lk(core_->m);
    return core_->completed;
}

}  // namespace platform
