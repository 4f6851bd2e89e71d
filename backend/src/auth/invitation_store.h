#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/documents.h"

namespace kovrin::backend::auth {

// An invitation to join a store as staff. The link's token is only kept as its hash: the
// database alone cannot be turned back into working links.
struct Invitation {
  std::string id;
  std::string sellerId;
  std::string email;
  std::string role;
  std::vector<std::string> permissions;
  std::string state;           // pending, accepted, revoked
  std::int64_t expiresAt = 0;  // seconds since 1970
  std::string createdAt;
};

inline constexpr std::int64_t kInvitationLifetime = 7 * 24 * 60 * 60;

void createInvitationTables(Session& session);

std::string invitationTokenHash(const std::string& token);

void insertInvitation(Session& session, const Invitation& invitation, const std::string& tokenHash);
std::optional<Invitation> findInvitation(Session& session, const std::string& sellerId,
                                         const std::string& id);
std::optional<Invitation> findInvitationByToken(Session& session, const std::string& tokenHash);
std::vector<Invitation> pendingInvitations(Session& session, const std::string& sellerId);
void setInvitationState(Session& session, const std::string& id, const std::string& state);
// A new link: the old token stops working.
void renewInvitation(Session& session, const std::string& id, const std::string& tokenHash,
                     std::int64_t expiresAt);
// Earlier pending invitations of the same address to the same store end when a new one
// is sent.
void revokePendingInvitations(Session& session, const std::string& sellerId,
                              const std::string& email);

// As GET /staff lists it.
Json invitationJson(const Invitation& invitation);

}  // namespace kovrin::backend::auth
