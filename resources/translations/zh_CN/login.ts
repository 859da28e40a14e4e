<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Company</source>
        <translation>Copyright © Norvik 版权所有</translation>
    </message>
    <message>
        <source>Login Last</source>
        <translation>已登录过的账号</translation>
    </message>
    <message>
        <source>Login Btn</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Switch Acc</source>
        <translation>切换账号</translation>
    </message>
    <message>
        <source>Login APP</source>
        <translation>下载App</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Login Next</source>
        <translation>欢迎使用 Pellox Studio</translation>
    </message>
    <message>
        <source>Login Area</source>
        <translation>国家/地区</translation>
    </message>
    <message>
        <source>Login User</source>
        <translation>手机号/邮箱</translation>
    </message>
    <message>
        <source>Login Pwd</source>
        <translation>登录密码</translation>
    </message>
    <message>
        <source>Login Wait</source>
        <translation>登录中...</translation>
    </message>
    <message>
        <source>Acc wrong</source>
        <translation>账号或密码错误，请重新输入。</translation>
    </message>
    <message>
        <source>Acc Unregistered</source>
        <translation>账号未注册，请下载 Pellox App 注册。</translation>
    </message>
    <message>
        <source>Network wrong</source>
        <translation>网络异常，请检查网络后重试。</translation>
    </message>
    <message>
        <source>Different Region%1</source>
        <translation>与注册时选择的国家/地区（%1）不一致，请重新选择。</translation>
    </message>
    <message>
        <source>System wrong</source>
        <translation>系统错误，请稍后再试。</translation>
    </message>
    <message>
        <source>Acc Expired</source>
        <translation>用户信息已过期，请重新扫码。</translation>
    </message>
    <message>
        <source>Server Stop Tips</source>
        <translation>服务器升级中…</translation>
    </message>
    <message>
        <source>Server Stop Context%1%2</source>
        <translation>服务器计划维护（%1-%2）。维护期间，包括但不限于用户登录、数据访问及在线功能在内的所有服务将暂时无法使用。如有疑问，请联系我们。</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本号</translation>
    </message>
</context>
</TS>
