<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Company</source>
        <translation>Copyright © Norvik. All rights reserved.</translation>
    </message>
    <message>
        <source>Login Last</source>
        <translation>Account already logged in</translation>
    </message>
    <message>
        <source>Login Btn</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Switch Acc</source>
        <translation>Switch Account</translation>
    </message>
    <message>
        <source>Login APP</source>
        <translation>Download App</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Login Next</source>
        <translation>Welcome to Pellox Studio</translation>
    </message>
    <message>
        <source>Login Area</source>
        <translation>Country/Region</translation>
    </message>
    <message>
        <source>Login User</source>
        <translation>Phone Number/Email</translation>
    </message>
    <message>
        <source>Login Pwd</source>
        <translation>Login Password</translation>
    </message>
    <message>
        <source>Login Wait</source>
        <translation>Logging in...</translation>
    </message>
    <message>
        <source>Acc wrong</source>
        <translation>Incorrect account or password. Try again.</translation>
    </message>
    <message>
        <source>Acc Unregistered</source>
        <translation>Account not registered. Download the Pellox App to register.</translation>
    </message>
    <message>
        <source>Network wrong</source>
        <translation>Network error. Check your network and try again.</translation>
    </message>
    <message>
        <source>Different Region%1</source>
        <translation>The selected country/region at registration (%1) does not match. Please make the correct selection.</translation>
    </message>
    <message>
        <source>System wrong</source>
        <translation>System error. Try again later.</translation>
    </message>
    <message>
        <source>Acc Expired</source>
        <translation>User info expired. Rescan QR code.</translation>
    </message>
    <message>
        <source>Server Stop Tips</source>
        <translation>Server upgrading…</translation>
    </message>
    <message>
        <source>Server Stop Context%1%2</source>
        <translation>Server maintenance scheduled (%1-%2).  All services, including but not limited to user login, data access, and online functions, will be temporarily unavailable. Contact us for questions.</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
</context>
</TS>
