<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>SystemSetting</source>
        <translation>系统设置</translation>
    </message>
    <message>
        <source>CheckUpgrade</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>NorvikCom</source>
        <translation>诺维官网</translation>
    </message>
    <message>
        <source>Guide</source>
        <translation>配置指南</translation>
    </message>
    <message>
        <source>About us</source>
        <translation>关于我们</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <source>Norvik Official Web</source>
        <translation>https://norvik.example/zh/</translation>
    </message>
    <message>
        <source>Norvik PC Guide</source>
        <translation>https://norvik.example/zh/pc-guide/</translation>
    </message>
    <message>
        <source>New Version Not Found</source>
        <translation>未发现新版本</translation>
    </message>
    <message>
        <source>Version Not Found</source>
        <translation>您现在版本就是最新版本啦～</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>&lt;br/&gt;</source>
        <translation>&lt;br/&gt;</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>用户协议</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Copyright © Norvik 版权所有</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Picture save path</source>
        <translation>图片保存路径</translation>
    </message>
    <message>
        <source>Video save path</source>
        <translation>视频保存路径</translation>
    </message>
    <message>
        <source>Video auto pauses</source>
        <translation>视频播放自动暂停</translation>
    </message>
    <message>
        <source>Pause 20min</source>
        <translation>开启后视频连续播放超过20分钟后将自动暂停播放</translation>
    </message>
    <message>
        <source>edit save path</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>Open file directory</source>
        <translation>打开文件目录</translation>
    </message>
    <message>
        <source>Open Directory</source>
        <translation>Open Directory</translation>
    </message>
    <message>
        <source>Folder Not Writable</source>
        <translation>该文件夹无法写入，仍使用原文件夹</translation>
    </message>
    <message>
        <source>Switch Language</source>
        <translation>切换语言</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>暂不切换</translation>
    </message>
    <message>
        <source>Tip Title</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Switch Tip</source>
        <translation>修改语言偏好会使应用立即重启</translation>
    </message>
    <message>
        <source>Please Input Nickname</source>
        <translation>请输入昵称</translation>
    </message>
    <message>
        <source>Personal Info Editing</source>
        <translation>个人信息编辑</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>昵称</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>Pellox ID</translation>
    </message>
    <message>
        <source>PhoneNum</source>
        <translation>手机号</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message>
        <source>Edit Photo</source>
        <translation>编辑头像</translation>
    </message>
    <message>
        <source>Confirm The Change</source>
        <translation>确认修改</translation>
    </message>
    <message>
        <source>Copied Failed</source>
        <translation>Copied Failed</translation>
    </message>
    <message>
        <source>Logout Tip</source>
        <translation>确定要退出登录吗？</translation>
    </message>
    <message>
        <source>Acc Expired Tips</source>
        <translation>账号信息已失效，请重新登录。</translation>
    </message>
    <message>
        <source>Login Retry</source>
        <translation>重新登录</translation>
    </message>
</context>
</TS>
