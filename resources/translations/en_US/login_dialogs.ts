<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Login Code verification</source>
        <translation>Two-step Verification</translation>
    </message>
    <message>
        <source>Login CodeTips%1%2</source>
        <translation>For your account security, we have sent a verification code (valid %2 mins) to your account %1. Enter the verification code:</translation>
    </message>
    <message>
        <source>Login GetCodeAgain%1</source>
        <translation>Retrieve %1</translation>
    </message>
    <message>
        <source>LoginCode Expired</source>
        <translation>Verification code expired. Please get a new one.</translation>
    </message>
    <message>
        <source>LoginCode wrong</source>
        <translation>Incorrect verification code</translation>
    </message>
    <message>
        <source>LoginCode TooOften</source>
        <translation>Verification code request too frequent. Please wait and try again.</translation>
    </message>
    <message>
        <source>LoginCode Overmuch</source>
        <translation>Daily verification code limit reached. Please try again tomorrow.</translation>
    </message>
    <message>
        <source>Server upgrade notification</source>
        <translation>Server Maintenance Notice</translation>
    </message>
    <message>
        <source>knew</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Contact us</source>
        <translation>Contact Us</translation>
    </message>
    <message>
        <source>New Version</source>
        <translation>Latest Version</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Upgrade Now</source>
        <translation>Upgrade Now</translation>
    </message>
    <message>
        <source>Upgrade Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Version Upgrade</source>
        <translation>Upgrade Tip</translation>
    </message>
    <message>
        <source>Version low</source>
        <translation>Version too low. Please download the latest version from the official website.</translation>
    </message>
    <message>
        <source>Version Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Version Knew</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Pellox Download Website</source>
        <translation>https://www.pellox.com/material/show/664454441640005</translation>
    </message>
    <message>
        <source>Customer Service center</source>
        <translation>Help Center</translation>
    </message>
    <message>
        <source>Online Service</source>
        <translation>Online Customer Service</translation>
    </message>
    <message>
        <source>Online Mail</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>PhoneNum</source>
        <translation>Phone Number</translation>
    </message>
    <message>
        <source>Successful replication</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>Account Merge Title</source>
        <translation>Account Upgrade Notice</translation>
    </message>
    <message>
        <source>Account Merge Tips</source>
        <translation>The Norvik account system upgrade is complete.
Please download and log in to the newsest Pellox App to upgrade your account.</translation>
    </message>
    <message>
        <source>Login DownloadApp</source>
        <translation>Scan to download the App</translation>
    </message>
    <message>
        <source>Scan download</source>
        <translation>Use your phone to scan the QR code and download the Pellox App</translation>
    </message>
    <message>
        <source>Login Use Pwd</source>
        <translation>Login with Password</translation>
    </message>
</context>
</TS>
