<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>SystemSetting</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>CheckUpgrade</source>
        <translation>Check for Update</translation>
    </message>
    <message>
        <source>NorvikCom</source>
        <translation>Norvik Official Website</translation>
    </message>
    <message>
        <source>Guide</source>
        <translation>User Guide</translation>
    </message>
    <message>
        <source>About us</source>
        <translation>About Us</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Logout</translation>
    </message>
    <message>
        <source>Norvik Official Web</source>
        <translation>https://norvik.example/en/</translation>
    </message>
    <message>
        <source>Norvik PC Guide</source>
        <translation>https://norvik.example/en/pc-guide/</translation>
    </message>
    <message>
        <source>New Version Not Found</source>
        <translation>No updates available </translation>
    </message>
    <message>
        <source>Version Not Found</source>
        <translation>Already the latest version</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>&lt;br/&gt;</source>
        <translation>&lt;br/&gt;</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>User Agreement</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Copyright © Norvik. All rights reserved.</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Picture save path</source>
        <translation>Image Save Path</translation>
    </message>
    <message>
        <source>Video save path</source>
        <translation>Video Save Path</translation>
    </message>
    <message>
        <source>Video auto pauses</source>
        <translation>Video Auto-Pause </translation>
    </message>
    <message>
        <source>Pause 20min</source>
        <translation>Once enabled, the video will automatically pause after continuous play for more than 20 minutes.</translation>
    </message>
    <message>
        <source>edit save path</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Open file directory</source>
        <translation>Open File Directory</translation>
    </message>
    <message>
        <source>Open Directory</source>
        <translation>Open Directory</translation>
    </message>
    <message>
        <source>Folder Not Writable</source>
        <translation>This folder cannot be written to. The previous folder is kept.</translation>
    </message>
    <message>
        <source>Switch Language</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>Not Now</translation>
    </message>
    <message>
        <source>Tip Title</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>Switch Tip</source>
        <translation>Changing the language preference will reboot the app immediately</translation>
    </message>
    <message>
        <source>Please Input Nickname</source>
        <translation>Enter a nickname</translation>
    </message>
    <message>
        <source>Personal Info Editing</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>UserID</translation>
    </message>
    <message>
        <source>PhoneNum</source>
        <translation>Phone Number</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Edit Photo</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Confirm The Change</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Copied Failed</source>
        <translation>Copied Failed</translation>
    </message>
    <message>
        <source>Logout Tip</source>
        <translation>Do you want to log out?</translation>
    </message>
    <message>
        <source>Acc Expired Tips</source>
        <translation>The account information has expired. Please log in again.</translation>
    </message>
    <message>
        <source>Login Retry</source>
        <translation>Login Again</translation>
    </message>
</context>
</TS>
