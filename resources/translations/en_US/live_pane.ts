<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Live Loading</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>Live Device Offline</source>
        <translation>Device is offline</translation>
    </message>
    <message>
        <source>Live Offline Time:%1</source>
        <translation>Offline: %1</translation>
    </message>
    <message>
        <source>Live Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Live Play Error</source>
        <translation>Failed to play</translation>
    </message>
    <message>
        <source>Live Connect Error</source>
        <translation>Check the network connection or refresh the device list and try again.</translation>
    </message>
    <message>
        <source>Live Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Live Over Limit</source>
        <translation>Viewer Limit Reached</translation>
    </message>
    <message>
        <source>Live Close Other</source>
        <translation>Close other clients or devices and try again.</translation>
    </message>
    <message>
        <source>Live pause</source>
        <translation>Video Paused</translation>
    </message>
    <message>
        <source>Live Play too long</source>
        <translation>You have been watching for a long time</translation>
    </message>
    <message>
        <source>Live Continue Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Live4GPause</source>
        <translation>Still watching?</translation>
    </message>
    <message>
        <source>Live Mask</source>
        <translation>The lens is shuttered</translation>
    </message>
    <message>
        <source>Live Exit FullScreen</source>
        <translation>Press ESC to exit fullscreen</translation>
    </message>
    <message>
        <source>LiveIntercom 2</source>
        <translation>Intercom Failed</translation>
    </message>
    <message>
        <source>LiveIntercom 3</source>
        <translation>Failed to establish intercom channel</translation>
    </message>
    <message>
        <source>LiveIntercom 5</source>
        <translation>Failed to send audio data</translation>
    </message>
    <message>
        <source>LiveIntercom 6</source>
        <translation>Failed to receive audio data</translation>
    </message>
    <message>
        <source>LiveIntercom 7</source>
        <translation>Recorder initialization error</translation>
    </message>
    <message>
        <source>LiveIntercom 8</source>
        <translation>Insert mic or enable permission in [Settings &gt; Privacy &amp; Security &gt; App Permissions]</translation>
    </message>
    <message>
        <source>LiveIntercom 9</source>
        <translation>Insert mic or enable permission in [Settings &gt; Privacy &amp; Security &gt; App Permissions]</translation>
    </message>
    <message>
        <source>LiveIntercom 10</source>
        <translation>Failed to create audio player</translation>
    </message>
    <message>
        <source>Live Save Success</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Live Save Fail</source>
        <translation>Save Failed</translation>
    </message>
    <message>
        <source>Live Save error</source>
        <translation>Save Error</translation>
    </message>
    <message>
        <source>Live Photo Saved</source>
        <translation>Image saved to the local path</translation>
    </message>
    <message>
        <source>Live Video Saved</source>
        <translation>Video saved to the local folder</translation>
    </message>
    <message>
        <source>Live Record too short</source>
        <translation>Not saved. The recording time is less than 5 seconds.</translation>
    </message>
    <message>
        <source>Live Record error</source>
        <translation>Recording was interrupted. The video may not have saved properly.</translation>
    </message>
    <message>
        <source>Live Show File</source>
        <translation>Check Now</translation>
    </message>
    <message>
        <source>Live Close Show</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
