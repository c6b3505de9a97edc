// A write transaction on one connection; rolls back when left without commit().
#pragma once

#include "db/connection.h"

namespace service {

class Transaction {
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Serialises this transaction with every other one, on any instance of the service,
    // that locks the same key; held until commit or roll-back.
    void lock(std::string_view key);
    void commit();

private:
    Connection &connection_;
    bool done_ = false;
};

} // namespace service
