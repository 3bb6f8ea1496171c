#include <vcl/Classes.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vcl::TComponent;

// Writes its name to a log when it is freed.
class Logged : public TComponent {
 public:
  // The log is held by reference and must outlive the component. The component is named after the
  // base constructor has already registered it with its owner.
  Logged(TComponent* owner, const std::string& name, std::vector<std::string>& log)
      : TComponent(owner), FLog(log) {
    SetName(name);
  }
  // Runs before the TComponent base destructor, so a component logs itself before the components
  // it owns are freed.
  ~Logged() override { FLog.push_back(Name()); }

 private:
  std::vector<std::string>& FLog;
};

// Expected order: "owner" logs itself first, then its list goes from the back: c, then b, which
// frees its own b1 before a gets its turn. b1 belongs to b, so the owner counts 3 components and
// not 4.
TEST(TComponent, OwnerFreesWhatItOwnsLastMadeFirst) {
  std::vector<std::string> log;
  {
    auto owner = std::make_unique<Logged>(nullptr, "owner", log);
    new Logged(owner.get(), "a", log);
    auto* b = new Logged(owner.get(), "b", log);
    new Logged(b, "b1", log);
    new Logged(owner.get(), "c", log);
    EXPECT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(1), b);
    EXPECT_EQ(b->Owner(), owner.get());
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "c", "b", "b1", "a"}));
}

TEST(TComponent, AComponentFreedEarlyLeavesItsOwnersList) {
  std::vector<std::string> log;
  {
    TComponent owner(nullptr);
    auto* a = new Logged(&owner, "a", log);
    auto* b = new Logged(&owner, "b", log);
    // Frees a ahead of its owner. The owner has to drop it from its list at this moment, or the
    // scope's end would free it a second time; b moves down to index 0.
    vcl::FreeComponent(a);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), b);
    EXPECT_EQ(owner.FindComponent("a"), nullptr);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));  // b once, a not again
}

// RemoveComponent returns a unique_ptr, so the caller becomes responsible for freeing. A component
// with another owner gives null and stays where it is.
TEST(TComponent, RemoveComponentHandsOwnershipOver) {
  std::vector<std::string> log;
  std::unique_ptr<TComponent> taken;
  {
    TComponent owner(nullptr);
    auto* a = new Logged(&owner, "a", log);
    TComponent stranger(nullptr);
    EXPECT_EQ(stranger.RemoveComponent(a), nullptr);  // not its owner
    taken = owner.RemoveComponent(a);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(a->Owner(), nullptr);
    EXPECT_EQ(owner.ComponentCount(), 0);
  }
  // The former owner is gone by now, yet nothing was freed; the component lives until taken is
  // reset.
  EXPECT_TRUE(log.empty());
  taken.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST(TComponent, FreeingAnOwnedComponentFromItsSiblingsDestructorIsSafe) {
  // A component that frees a sibling while the owner is freeing its list.
  class Freer : public TComponent {
   public:
    Freer(TComponent* owner, TComponent* victim) : TComponent(owner), FVictim(victim) {}
    // Takes an entry out of the owner's list while the owner is in the middle of freeing that
    // list.
    ~Freer() override { vcl::FreeComponent(FVictim); }

   private:
    TComponent* FVictim;
  };
  std::vector<std::string> log;
  {
    TComponent owner(nullptr);
    auto* victim = new Logged(&owner, "victim", log);
    new Logged(&owner, "other", log);
    // Made last and so freed first: its destructor frees victim while victim and other are still
    // listed. The owner must then go on with other alone, and victim must appear in the log once.
    new Freer(&owner, victim);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"victim", "other"}));
}

TEST(TComponent, DestroyComponentsFreesNowAndKeepsTheOwner) {
  std::vector<std::string> log;
  TComponent owner(nullptr);
  new Logged(&owner, "x", log);
  new Logged(&owner, "y", log);
  owner.DestroyComponents();
  EXPECT_EQ(log, (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(owner.ComponentCount(), 0);
}

// Keeps a pointer to another component, which it forgets when that one goes, and logs what it
// heard.
class Watcher : public TComponent {
 public:
  Watcher(std::vector<std::string>& log) : TComponent(nullptr), FLog(log) {}
  void Watch(TComponent* target) {
    FTarget = target;
    target->FreeNotification(this);
  }
  TComponent* Target() const { return FTarget; }

 protected:
  void Notification(TComponent* component, vcl::TOperation operation) override {
    if (operation != vcl::opRemove) return;
    FLog.push_back(component == FTarget ? "target" : "other");
    if (component == FTarget) FTarget = nullptr;
  }

 private:
  std::vector<std::string>& FLog;
  TComponent* FTarget = nullptr;
};

TEST(TComponent, FreeNotificationTellsWhicheverStaysOnce) {
  std::vector<std::string> log;
  {  // The watched component goes first; asking twice tells once.
    Watcher watcher(log);
    auto* target = new TComponent(nullptr);
    watcher.Watch(target);
    watcher.Watch(target);
    vcl::FreeComponent(target);
    EXPECT_EQ(log, (std::vector<std::string>{"target"}));
    EXPECT_EQ(watcher.Target(), nullptr);
  }
  log.clear();
  {  // The watcher goes first: the target, freed later, tells nobody.
    TComponent owner(nullptr);
    auto* target = new TComponent(&owner);
    auto* watcher = new Watcher(log);
    watcher->Watch(target);
    vcl::FreeComponent(watcher);
  }
  EXPECT_TRUE(log.empty());
  {  // A request taken back, from either side.
    Watcher first(log), second(log);
    auto target = std::make_unique<TComponent>(nullptr);
    first.Watch(target.get());
    second.Watch(target.get());
    target->RemoveFreeNotification(&first);
    second.RemoveFreeNotification(target.get());
    target.reset();
  }
  EXPECT_TRUE(log.empty());
}

TEST(TComponent, NameTagAndFindComponent) {
  TComponent owner(nullptr);
  auto* l1 = new TComponent(&owner);
  l1->SetName("L1");
  auto* lamp = new TComponent(&owner);
  lamp->SetName("lblLamp");
  // Its empty name must not match the search for an empty string further down.
  new TComponent(&owner);  // unnamed
  EXPECT_EQ(owner.FindComponent("L1"), l1);
  EXPECT_EQ(owner.FindComponent("l1"), l1);
  EXPECT_EQ(owner.FindComponent("LBLLAMP"), lamp);
  EXPECT_EQ(owner.FindComponent("L2"), nullptr);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  EXPECT_EQ(l1->Tag(), 0);
  l1->SetTag(-7);
  EXPECT_EQ(l1->Tag(), -7);
}

TEST(ApplicationOwner, FallbackAndInstalledOwner) {
  TComponent* fallback = vcl::ApplicationOwner();
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(vcl::ApplicationOwner(), fallback);

  std::vector<std::string> log;
  {
    TComponent app(nullptr);
    vcl::SetApplicationOwner(&app);
    EXPECT_EQ(vcl::ApplicationOwner(), &app);
    new Logged(vcl::ApplicationOwner(), "about", log);
    // Uninstalls app while it is still alive; null brings the fallback back into use.
    vcl::SetApplicationOwner(nullptr);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"about"}));
  EXPECT_EQ(vcl::ApplicationOwner(), fallback);

  // What the fallback owns can be freed early like any owned component.
  auto* early = new Logged(fallback, "early", log);
  // Counted relative to the present number, since the fallback is shared and may own other
  // components.
  const int count = fallback->ComponentCount();
  vcl::FreeComponent(early);
  EXPECT_EQ(fallback->ComponentCount(), count - 1);
}

}  // namespace
