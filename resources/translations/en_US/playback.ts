<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Vod End</source>
        <translation>Video Ended</translation>
    </message>
    <message>
        <source>Vod Reload Tips</source>
        <translation>Play Again</translation>
    </message>
    <message>
        <source>Seek Over Range</source>
        <translation>No video at the current time</translation>
    </message>
    <message>
        <source>Vod Empty</source>
        <translation>No Video Available</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Vod Empty 1</source>
        <translation>The video may be unavailable either because it was overwritten by newer recordings or due to an issue with your SD card. Try the following solutions:
1. Replace with a higher-capacity SD card.
2. Format your current SD card using the Pellox App. Back up all important videos before formatting.</translation>
    </message>
    <message>
        <source>Vod Empty 2</source>
        <translation>The video may be unavailable either because it was overwritten by newer recordings or due to an issue with your HDD. Try the following solutions:
1. Replace with a higher-capacity HDD.
2. Format your current HDD using the Pellox App. Back up all important videos before formatting.</translation>
    </message>
    <message>
        <source>Vod Empty 3</source>
        <translation>Try the following solutions:
1. No event was detected at the selected time. Videos are only uploaded when events occur.
2. The cloud recording has been deleted or overwritten after your purchased storage period expired.</translation>
    </message>
    <message>
        <source>Vod ChooseDevice</source>
        <translation>Please select a device</translation>
    </message>
    <message>
        <source>Vod SD ERROR10</source>
        <translation>No cloud recording playback permission</translation>
    </message>
    <message>
        <source>Vod SD ERROR10 Tips</source>
        <translation>Contact the sharer to share in the Pellox App</translation>
    </message>
    <message>
        <source>Vod Cloud ERROR1</source>
        <translation>Cloud Storage Not Activated</translation>
    </message>
    <message>
        <source>Vod Cloud ERROR1 Tips</source>
        <translation>Please activate cloud storage on the Pellox APP and try again</translation>
    </message>
    <message>
        <source>Vod Cloud ERROR2 Tips</source>
        <translation>This device does not support cloud storage</translation>
    </message>
    <message>
        <source>Vod NotSupport</source>
        <translation>Unsupported Model</translation>
    </message>
    <message>
        <source>Vod NotSupport Tips</source>
        <translation>Watch on Pellox App</translation>
    </message>
    <message>
        <source>Vod Error</source>
        <translation>Failed to play</translation>
    </message>
    <message>
        <source>Vod Error Tips</source>
        <translation>Check your network connection or refresh the device list</translation>
    </message>
    <message>
        <source>Vod OverLimit</source>
        <translation>Viewer Limit Reached</translation>
    </message>
    <message>
        <source>Vod Pause</source>
        <translation>Video Paused</translation>
    </message>
    <message>
        <source>Vod SD ERROR9</source>
        <translation>No local playback permission</translation>
    </message>
    <message>
        <source>Vod SD ERROR9 Tips</source>
        <translation>Contact the sharer to share in the Pellox App</translation>
    </message>
    <message>
        <source>Vod SD ERROR1</source>
        <translation>No SD card</translation>
    </message>
    <message>
        <source>Vod SD ERROR1 Tips</source>
        <translation>Insert the SD card and format it on the Pellox App and try again</translation>
    </message>
    <message>
        <source>Vod SD ERROR2</source>
        <translation>SD Card Not Formatted</translation>
    </message>
    <message>
        <source>Vod SD ERROR2 Tips</source>
        <translation>Format the SD card on the Pellox App and try again</translation>
    </message>
    <message>
        <source>Vod SD ERROR3</source>
        <translation>Formatting SD Card</translation>
    </message>
    <message>
        <source>Vod SD ERROR4</source>
        <translation>SD Card Error</translation>
    </message>
    <message>
        <source>Vod SD ERROR4 Tips</source>
        <translation>Check the SD card status on the Pellox App and try again</translation>
    </message>
    <message>
        <source>Vod SD ERROR5</source>
        <translation>Failed to Format SD Card</translation>
    </message>
    <message>
        <source>Vod SD ERROR6</source>
        <translation>No HDD</translation>
    </message>
    <message>
        <source>Vod SD ERROR6 Tips</source>
        <translation>Insert the HDD and format it on the Pellox App and try again</translation>
    </message>
    <message>
        <source>Vod SD ERROR7</source>
        <translation>HDD Error</translation>
    </message>
    <message>
        <source>Vod SD ERROR7 Tips</source>
        <translation>Check the HDD status on the Pellox App and try again</translation>
    </message>
    <message>
        <source>Vod SD ERROR8</source>
        <translation>SD Card Not Formatted</translation>
    </message>
    <message>
        <source>Vod SD ERROR8 Tips</source>
        <translation>Format the HDD and try again</translation>
    </message>
    <message>
        <source>Vod Refresh Tips</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>Vod Device Offline</source>
        <translation>Device Offline</translation>
    </message>
    <message>
        <source>Vod Offline Time:%1</source>
        <translation>Offline time: %1
Check via Pellox App, or contact online customer service</translation>
    </message>
    <message>
        <source>Tooltips Continue</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Tooltips Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Tooltips 1x</source>
        <translation>1x</translation>
    </message>
    <message>
        <source>Tooltips Choose Date</source>
        <translation>Select Date</translation>
    </message>
    <message>
        <source>Tooltips SD</source>
        <translation>Local Storage</translation>
    </message>
    <message>
        <source>Tooltips Cloud</source>
        <translation>Cloud Storage</translation>
    </message>
    <message>
        <source>Tooltips Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Tooltips Decrease</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Tooltips Increase</source>
        <translation>Zoom in</translation>
    </message>
</context>
</TS>
