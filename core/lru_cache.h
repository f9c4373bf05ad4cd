#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

// One entry of LRUCache: its key, its value and its neighbours in the recency ring.
template <class T>
class ListNode {
 public:
  ListNode(std::string key, T value) : Value(std::move(value)), Key(std::move(key)) {}

  ListNode* Prev = nullptr;
  ListNode* Next = nullptr;
  T Value;
  std::string Key;
};

// A string-keyed recency list without a capacity of its own: the owner evicts with PopTail.
// The entries form a ring through a sentinel; the node after it is the most recently used, the
// node before it the least. Single-thread use.
template <class T>
class LRUCache {
 public:
  using Dictionary = std::unordered_map<std::string, std::unique_ptr<ListNode<T>>>;

  LRUCache() { Unlink(&_linkHead); }
  LRUCache(const LRUCache&) = delete;
  LRUCache& operator=(const LRUCache&) = delete;

  int Count() const { return _size; }

  // Default when absent; a hit becomes the most recent.
  T Get(const std::string& key) {
    auto found = _dic.find(key);
    if (found == _dic.end()) return T{};
    ListNode<T>* node = found->second.get();
    Detach(node);
    PushFront(node);
    return node->Value;
  }

  void Set(const std::string& key, T value) {
    auto found = _dic.find(key);
    if (found != _dic.end()) {
      ListNode<T>* node = found->second.get();
      node->Value = std::move(value);
      Detach(node);
      PushFront(node);
      return;
    }
    auto node = std::make_unique<ListNode<T>>(key, std::move(value));
    PushFront(node.get());
    _dic.emplace(key, std::move(node));
    ++_size;
  }

  // A lookup that leaves the order as it is.
  bool TryGetValue(const std::string& key, T& value) const {
    auto found = _dic.find(key);
    if (found == _dic.end()) return false;
    value = found->second->Value;
    return true;
  }

  void Remove(const std::string& key) {
    auto found = _dic.find(key);
    if (found == _dic.end()) return;
    Detach(found->second.get());
    _dic.erase(found);
    --_size;
  }

  void Clear() {
    _dic.clear();
    Unlink(&_linkHead);
    _size = 0;
  }

  const Dictionary& GetDict() const { return _dic; }

  // The least recently used value, removed; default when empty.
  T PopTail() {
    if (_size == 0) return T{};
    ListNode<T>* tail = _linkHead.Prev;
    T value = std::move(tail->Value);
    Remove(tail->Key);
    return value;
  }

  void RemoveLast() {
    if (_size == 0) return;
    Remove(_linkHead.Prev->Key);
  }

 private:
  static void Unlink(ListNode<T>* node) {
    node->Prev = node;
    node->Next = node;
  }

  static void Detach(ListNode<T>* node) {
    node->Prev->Next = node->Next;
    node->Next->Prev = node->Prev;
    Unlink(node);
  }

  void PushFront(ListNode<T>* node) {
    node->Next = _linkHead.Next;
    node->Prev = &_linkHead;
    _linkHead.Next->Prev = node;
    _linkHead.Next = node;
  }

  int _size = 0;
  Dictionary _dic;
  ListNode<T> _linkHead{"", T{}};
};
