#pragma once

namespace cloudsim {

class Router;

// The maker's cloud REST API: sign-in, token refresh, profile, logout, upgrade offer, customer service
// and temporary storage credentials.
void addCloudApi(Router& router);

// The three device queries: cloud-storage status, hidden channels, share permission.
void addDeviceQueries(Router& router);

// The admin API under "/_admin/".
void addAdminApi(Router& router);

}  // namespace cloudsim
