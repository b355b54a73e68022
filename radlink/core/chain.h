// Chain: the doubly linked list of the library. It holds dictionary entries
// and a packet's attributes. The chain owns its nodes and their payloads;
// walking starts at the head, so the first match is the earliest appended.
#pragma once

#include <memory>

namespace radlink {

template <typename T>
class Chain {
 public:
  struct Node {
    Node* next = nullptr;
    Node* previous = nullptr;
    std::unique_ptr<T> payload;
  };

  Chain() = default;
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;
  ~Chain() { Clear(); }

  Node* head() const { return head_; }
  Node* tail() const { return tail_; }
  bool empty() const { return head_ == nullptr; }

  // Appends payload behind the tail; the node that now holds it.
  Node* Append(std::unique_ptr<T> payload) {
    Node* node = new Node;
    node->payload = std::move(payload);
    node->previous = tail_;
    if (tail_)
      tail_->next = node;
    else
      head_ = node;
    tail_ = node;
    return node;
  }

  // Puts payload before the head; the node that now holds it.
  Node* Prepend(std::unique_ptr<T> payload) {
    Node* node = new Node;
    node->payload = std::move(payload);
    node->next = head_;
    if (head_)
      head_->previous = node;
    else
      tail_ = node;
    head_ = node;
    return node;
  }

  // Unlinks node and frees it with its payload. The node must be in this chain.
  void Remove(Node* node) {
    if (node == nullptr) return;
    if (node->previous)
      node->previous->next = node->next;
    else
      head_ = node->next;
    if (node->next)
      node->next->previous = node->previous;
    else
      tail_ = node->previous;
    delete node;
  }

  void Clear() {
    Node* node = head_;
    while (node) {
      Node* next = node->next;
      delete node;
      node = next;
    }
    head_ = tail_ = nullptr;
  }

  std::size_t Count() const {
    std::size_t n = 0;
    for (Node* node = head_; node; node = node->next) ++n;
    return n;
  }

 private:
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
};

}  // namespace radlink
