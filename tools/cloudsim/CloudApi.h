#pragma once

namespace cloudsim {

class Router;
class DeviceCloud;

// The maker's cloud REST API: sign-in, token refresh, profile, logout, upgrade offer, customer service
// and temporary storage credentials.
void addCloudApi(Router& router);

// The three device queries: cloud-storage status, hidden channels, share permission.
void addDeviceQueries(Router& router);

// The admin API under "/_admin/".
void addAdminApi(Router& router);

// The device cloud: "/iot/oa/login" and the API under "/iot/api".
void addIotApi(Router& router, DeviceCloud& cloud);

// The admin API of the device cloud under "/_admin/" (devices, pushes, commands, sessions).
void addDeviceAdmin(Router& router, DeviceCloud& cloud);

// Event pictures under "/media/pictures/".
void addPictures(Router& router);

}  // namespace cloudsim
